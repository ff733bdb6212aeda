import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// One destination of the rail or the bar: its icon in a pill, and its label
// under it when `showLabel`. The selected one has its pill tinted and its icon
// and label in the primary colour.
AbstractButton {
    id: item

    property string label
    property string iconName
    property bool selected: false
    property bool showLabel: true
    // The pill's width: narrower in a bar too narrow for the usual 56 units.
    property real pillWidth: 56

    text: label
    checkable: false
    implicitHeight: 64
    padding: 4
    Accessible.role: Accessible.PageTab
    Accessible.name: label
    ToolTip.visible: hovered && !showLabel
    ToolTip.text: label
    ToolTip.delay: 600

    contentItem: ColumnLayout {
        spacing: 4

        Rectangle {
            objectName: "pill"
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: item.pillWidth
            implicitHeight: 32
            radius: 16
            color: item.selected ? Theme.primaryContainer
                 : item.hovered || item.visualFocus ? "#EEF1F5" : "transparent"
            border.width: item.visualFocus ? 2 : 0
            border.color: Theme.primary

            Icon {
                anchors.centerIn: parent
                name: item.iconName
                color: item.selected ? Theme.primary : Theme.mutedText
            }
        }
        Label {
            objectName: "label"
            Layout.alignment: Qt.AlignHCenter
            visible: item.showLabel
            text: item.label
            font.pixelSize: Theme.smallSize
            font.weight: item.selected ? Font.DemiBold : Font.Medium
            color: item.selected ? Theme.primary : Theme.mutedText
        }
    }
}
