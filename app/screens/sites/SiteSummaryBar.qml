import QtQuick
import Velmor

// The 8-unit bar of the summary: `ratio` (0..1) of its width in `barColor`
// over a light track.
Item {
    id: root

    required property real ratio
    required property color barColor

    implicitHeight: 8

    Rectangle {
        anchors.fill: parent
        radius: 4
        color: Theme.divider
    }
    Rectangle {
        objectName: "barFill"
        width: parent.width * Math.max(0, Math.min(1, root.ratio))
        height: parent.height
        radius: 4
        color: root.barColor
    }
}
