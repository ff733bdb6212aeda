pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Velmor

// One list of the site page (expenses, tasks or reports), or its empty text.
// A click or Enter opens a row; a long press, a right click or Delete asks to
// delete it where rows may be deleted; Space ticks a task.
FocusScope {
    id: root

    property alias model: list.model
    property string emptyText
    property bool tickable: false
    property bool deletable: true

    signal opened(int row)
    signal deleteRequested(int row)
    signal ticked(int row, bool done)

    ListView {
        id: list
        objectName: root.objectName + "View"
        anchors.fill: parent
        visible: count > 0
        focus: true
        clip: true
        activeFocusOnTab: true
        bottomMargin: 88
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        onActiveFocusChanged: {
            if (activeFocus && currentIndex < 0 && count > 0)
                currentIndex = 0
        }
        Keys.onReturnPressed: openCurrent()
        Keys.onEnterPressed: openCurrent()
        Keys.onDeletePressed: {
            if (root.deletable && currentIndex >= 0)
                root.deleteRequested(currentIndex)
        }
        function openCurrent() {
            if (currentIndex >= 0)
                root.opened(currentIndex)
        }

        delegate: SiteDetailRow {
            id: row

            required property int index

            width: ListView.view.width
            tickable: root.tickable
            deletable: root.deletable
            onClicked: root.opened(row.index)
            onDeleteRequested: root.deleteRequested(row.index)
            onTicked: done => root.ticked(row.index, done)
        }
    }

    Label {
        objectName: root.objectName + "Empty"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 460)
        visible: list.count === 0
        text: root.emptyText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.pixelSize: Theme.bodySize + 1
        color: Theme.mutedText
    }
}
