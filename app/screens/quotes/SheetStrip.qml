import QtQuick
import Velmor

// One horizontal strip of the quote's sheet of paper, centred on the desk: the
// editor's list draws the sheet as the strips of its header, its lines and its
// footer laid one under the other. The children are laid inside the sheet's
// margins; the strip is as high as they are.
Item {
    id: root

    property real sheetWidth: width
    property real sheetMargin: 0
    property real topGap: 0 // desk above the strip
    property real bottomGap: 0 // desk below it
    property real topPadding: 0
    property real bottomPadding: 0
    property bool roundTop: false
    property bool roundBottom: false
    property color color: Theme.surface
    default property alias content: inner.data
    readonly property real innerWidth: sheetWidth - 2 * sheetMargin

    implicitHeight: topGap + topPadding + inner.childrenRect.height + bottomPadding + bottomGap

    Rectangle {
        id: paper
        x: Math.round((root.width - root.sheetWidth) / 2)
        y: root.topGap
        width: root.sheetWidth
        height: root.height - root.topGap - root.bottomGap
        color: root.color
        radius: root.roundTop || root.roundBottom ? 6 : 0

        // Square off the corners that join the neighbouring strips.
        Rectangle {
            visible: !root.roundTop && paper.radius > 0
            width: parent.width
            height: paper.radius
            color: parent.color
        }
        Rectangle {
            visible: !root.roundBottom && paper.radius > 0
            y: parent.height - height
            width: parent.width
            height: paper.radius
            color: parent.color
        }
    }

    Item {
        id: inner
        x: paper.x + root.sheetMargin
        y: root.topGap + root.topPadding
        width: root.innerWidth
        height: childrenRect.height
    }
}
