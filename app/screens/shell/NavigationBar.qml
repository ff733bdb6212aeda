pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// The shell's navigation on narrow windows: a bar under the page, the label
// shown under the selected destination only.
Pane {
    id: bar

    // [{label, icon}], in order.
    property var destinations: []
    property int currentIndex: 0

    signal selected(int index)

    padding: 0
    implicitHeight: 72
    background: Rectangle {
        color: Theme.surface

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            height: 1
            color: Theme.divider
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Repeater {
            model: bar.destinations

            NavigationItem {
                required property var modelData
                required property int index

                objectName: "barItem" + index
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignVCenter
                label: modelData.label
                iconName: modelData.icon
                selected: index === bar.currentIndex
                showLabel: selected
                onClicked: bar.selected(index)
            }
        }
    }
}
