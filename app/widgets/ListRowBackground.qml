import QtQuick
import Velmor

// The background of a list's row: white, tinted while the row is `pressed`,
// a little less while it is `lit` (hovered or current), with a divider under
// it.
Rectangle {
    id: root

    property bool pressed: false
    property bool lit: false

    color: root.pressed ? "#E3E8F0" : root.lit ? "#EDF1F7" : Theme.surface

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.divider
    }
}
