import QtQuick
import QtQuick.Controls
import Velmor

// A round button showing one icon, with its meaning as a tooltip (and for
// screen readers).
ToolButton {
    id: root

    property string iconName
    property color iconColor: Theme.text
    property int iconSize: 24

    padding: 8
    // The icon keeps its size; the button around it may be larger.
    contentItem: Item {
        implicitWidth: root.iconSize
        implicitHeight: root.iconSize

        Icon {
            anchors.centerIn: parent
            name: root.iconName
            color: root.iconColor
            size: root.iconSize
            opacity: root.enabled ? 1 : 0.4
        }
    }
    Accessible.name: text
    display: AbstractButton.IconOnly
    ToolTip.visible: hovered && text !== ""
    ToolTip.text: text
    ToolTip.delay: 600
}
