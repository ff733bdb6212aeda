import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// A row of the site page's lists: an icon (or a task's box), the title over
// the subtitle, and at the right an amount or a signed report's badge. Done
// tasks are struck through; a late task's subtitle is orange.
ItemDelegate {
    id: row

    required property string iconName
    required property bool accent
    required property string title
    required property string subtitle
    required property string amount
    required property bool signedByClient
    required property bool done
    required property bool late
    property bool tickable: false
    property bool deletable: true

    signal deleteRequested()
    signal ticked(bool done)

    readonly property color orange: "#E65100"
    readonly property color green: "#2E7D32"

    leftPadding: 16
    rightPadding: 16
    topPadding: 8
    bottomPadding: 8
    highlighted: ListView.isCurrentItem && (ListView.view?.activeFocus ?? false)
    onPressAndHold: {
        if (deletable)
            deleteRequested()
    }

    // The current row of a list has the keys: Space ticks a task (on
    // other rows it opens them, as a click does).
    Keys.onSpacePressed: event => {
        event.accepted = tickable
        if (tickable)
            ticked(!done)
    }

    RightClickArea {
        enabled: row.deletable
        onClicked: row.deleteRequested()
    }

    contentItem: RowLayout {
        spacing: 14

        CheckBox {
            objectName: "doneBox"
            visible: row.tickable
            // The box shows the stored state only: a click asks for the
            // change, and the list shows it once it is stored.
            checked: row.done
            nextCheckState: () => checkState
            focusPolicy: Qt.NoFocus
            padding: 0
            Material.accent: Theme.primary
            onClicked: row.ticked(!row.done)
        }
        Icon {
            visible: !row.tickable
            name: row.iconName
            color: row.accent ? row.green : Theme.mutedText
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Label {
                objectName: "rowTitle"
                Layout.fillWidth: true
                text: row.title
                font.pixelSize: Theme.bodySize + 1
                font.weight: Font.Medium
                font.strikeout: row.done
                color: row.done ? Theme.mutedText : Theme.text
                elide: Label.ElideRight
                maximumLineCount: 1
            }
            Label {
                objectName: "rowSubtitle"
                Layout.fillWidth: true
                text: row.subtitle
                font.pixelSize: Theme.bodySize - 1
                color: row.late ? row.orange : Theme.mutedText
                elide: Label.ElideRight
                maximumLineCount: 1
            }
        }
        Label {
            visible: row.amount !== ""
            text: row.amount
            font.pixelSize: Theme.bodySize + 1
            font.weight: Font.Bold
            color: Theme.text
        }
        Icon {
            objectName: "signedBadge"
            visible: row.signedByClient
            name: "verified"
            color: row.green
        }
    }

    background: Rectangle {
        color: row.down ? "#E3E8F0" : row.highlighted || row.hovered ? "#EDF1F7" : Theme.surface

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Theme.divider
        }
    }
}
