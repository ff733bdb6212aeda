import QtQuick

// Takes the right button over its parent, a list row, and leaves the left one
// to the row: a row that is a button (ItemDelegate) would otherwise take a
// right click for a click as well.
MouseArea {
    anchors.fill: parent
    acceptedButtons: Qt.RightButton
}
