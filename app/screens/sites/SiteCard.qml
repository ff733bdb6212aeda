import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// One site of the list: its name and status, client and address, how much of
// its budget is spent, and its facts (spending, tasks, planned end). A click
// opens it.
ItemDelegate {
    id: card

    required property string name
    required property string status
    required property string statusLabel
    required property string place
    required property bool hasBudget
    required property real progress
    required property bool overBudget
    required property string spending
    required property string tasks
    required property string endText
    required property bool late

    topInset: Theme.cardMargin
    bottomInset: Theme.cardMargin
    topPadding: 14 + Theme.cardMargin
    bottomPadding: 14 + Theme.cardMargin
    leftPadding: 16
    rightPadding: 16
    highlighted: ListView.isCurrentItem && (ListView.view?.activeFocus ?? false)

    contentItem: ColumnLayout {
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Label {
                objectName: "siteName"
                Layout.fillWidth: true
                text: card.name
                font.pixelSize: 16
                font.bold: true
                color: Theme.text
                elide: Label.ElideRight
            }
            Label {
                objectName: "statusChip"
                text: card.statusLabel
                color: "white"
                font.pixelSize: Theme.smallSize
                font.weight: Font.Medium
                leftPadding: 10
                rightPadding: 10
                topPadding: 3
                bottomPadding: 3
                background: Rectangle {
                    radius: height / 2
                    color: Theme.siteStatusColor(card.status)
                }
            }
        }
        Label {
            objectName: "place"
            Layout.fillWidth: true
            visible: text !== ""
            text: card.place
            font.pixelSize: Theme.bodySize
            color: Theme.mutedText
            elide: Label.ElideRight
            maximumLineCount: 1
        }
        SiteBudgetBar {
            objectName: "budgetBar"
            Layout.fillWidth: true
            Layout.topMargin: 2
            visible: card.hasBudget
            value: card.progress
            over: card.overBudget
        }
        // Each fact keeps its gap on its right, so that a wrapped line
        // sits close under the first.
        Flow {
            Layout.fillWidth: true
            spacing: 4

            Label {
                objectName: "spending"
                rightPadding: 14
                text: card.spending
                font.pixelSize: Theme.bodySize
                font.weight: Font.DemiBold
                color: card.overBudget ? Theme.red : Theme.text
            }
            Label {
                objectName: "tasks"
                rightPadding: 14
                visible: text !== ""
                text: card.tasks
                font.pixelSize: Theme.bodySize
                color: Theme.mutedText
            }
            Label {
                objectName: "endFact"
                visible: text !== ""
                text: card.endText
                font.pixelSize: Theme.bodySize
                font.weight: card.late ? Font.DemiBold : Font.Normal
                color: card.late ? Theme.orange : Theme.mutedText
            }
        }
    }

    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 1
            anchors.bottomMargin: -1
            radius: Theme.cardRadius
            color: "#14000000"
        }
        Rectangle {
            anchors.fill: parent
            radius: Theme.cardRadius
            color: card.down ? "#E3E8F0" : card.hovered ? "#F4F6FA" : Theme.surface
            border.width: card.highlighted ? 2 : 1
            border.color: card.highlighted ? Theme.primary : "#E3E6EB"
        }
    }
}
