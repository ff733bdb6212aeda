pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// The shell's navigation on wide windows: the program's name above the
// destinations, each with its icon in a pill and its label.
Pane {
    id: rail

    // [{label, icon}], in order.
    property var destinations: []
    property int currentIndex: 0

    signal selected(int index)

    padding: 0
    implicitWidth: Math.max(96, title.implicitWidth + 32)
    background: Rectangle {
        color: Theme.surface
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 4

        Label {
            id: title
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            text: "Velmor Devis"
            font.pixelSize: Theme.largeTitleSize
            font.bold: true
            color: Theme.primary
        }

        Repeater {
            model: rail.destinations

            NavigationItem {
                required property var modelData
                required property int index

                objectName: "railItem" + index
                Layout.fillWidth: true
                label: modelData.label
                iconName: modelData.icon
                selected: index === rail.currentIndex
                showLabel: true
                onClicked: rail.selected(index)
            }
        }
    }
}
