pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// The band at the top of the invoice list: what is still owed in each
// currency and, in red, how much of it is late; "—" until the sums have
// arrived. `receivables` is InvoicesController.receivables.
Pane {
    id: root

    required property bool ready
    required property var receivables

    padding: 12
    leftPadding: 16
    rightPadding: 16
    background: Rectangle {
        color: Theme.surface

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Theme.divider
        }
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 4

        Label {
            text: "Reste à encaisser"
            font.pixelSize: Theme.bodySize
            font.weight: Font.DemiBold
            color: Theme.mutedText
        }
        Label {
            objectName: "receivablesText"
            visible: !root.ready || root.receivables.length === 0
            text: root.ready ? "Rien à encaisser." : "—"
            font.pixelSize: Theme.mediumTitleSize
            color: Theme.text
        }
        Flow {
            Layout.fillWidth: true
            visible: root.ready
            spacing: 24

            Repeater {
                model: root.receivables

                Column {
                    id: entry

                    required property var modelData

                    spacing: 0

                    Label {
                        objectName: "owed"
                        text: entry.modelData.owed
                        font.pixelSize: Theme.mediumTitleSize + 2
                        font.bold: true
                        color: Theme.text
                    }
                    Label {
                        objectName: "late"
                        visible: text !== ""
                        text: entry.modelData.late
                        font.pixelSize: Theme.smallSize + 1
                        font.weight: Font.Medium
                        color: Theme.red
                    }
                }
            }
        }
    }
}
