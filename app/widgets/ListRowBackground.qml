import QtQuick
import QtQuick.Controls
import Velmor

// The background of a list's row (`delegate`): white, tinted while the row is
// pressed, hovered or current, with a divider under it.
Rectangle {
    id: root

    required property ItemDelegate delegate

    color: root.delegate.down ? "#E3E8F0"
         : root.delegate.highlighted || root.delegate.hovered ? "#EDF1F7" : Theme.surface

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.divider
    }
}
