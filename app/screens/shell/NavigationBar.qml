pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// The shell's navigation on narrow windows: a bar under the page, the label
// shown under the selected destination only. The selected destination is
// as wide as its label needs, the others share the rest of the width, their
// pills narrowed to fit on the narrowest windows (360 units).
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
                Layout.minimumWidth: selected ? implicitWidth : 0
                Layout.alignment: Qt.AlignVCenter
                label: modelData.label
                iconName: modelData.icon
                selected: index === bar.currentIndex
                showLabel: selected
                pillWidth: Math.min(56, bar.width / Math.max(1, bar.destinations.length) - 12)
                onClicked: bar.selected(index)
            }
        }
    }
}
