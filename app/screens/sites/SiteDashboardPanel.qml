pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// The summary above the site list: three figures, what the unfinished sites
// of each currency have cost so far against their budgets, and the sites
// that cost more than planned. Until the figures of the search arrive, the
// tiles show "—" in grey and the rest is hidden.
ColumnLayout {
    id: root

    required property SiteDashboard dashboard

    function figureOf(count: int): string {
        return root.dashboard.ready ? String(count) : "—"
    }
    // `alarm` when some sites count, green when none.
    function tintOf(count: int, alarm: color): color {
        return !root.dashboard.ready ? Theme.mutedText : count > 0 ? alarm : Theme.green
    }

    spacing: 0

    RowLayout {
        Layout.fillWidth: true
        spacing: 10

        SiteDashboardTile {
            objectName: "inProgressTile"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            iconName: "construction"
            figure: root.figureOf(root.dashboard.inProgress)
            label: "En cours"
            tint: root.dashboard.ready ? Theme.primary : Theme.mutedText
        }
        SiteDashboardTile {
            objectName: "overBudgetTile"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            iconName: "trending_up"
            figure: root.figureOf(root.dashboard.overBudget)
            label: "Budget dépassé"
            tint: root.tintOf(root.dashboard.overBudget, Theme.red)
        }
        SiteDashboardTile {
            objectName: "lateTile"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            iconName: "schedule"
            figure: root.figureOf(root.dashboard.late)
            label: "En retard"
            tint: root.tintOf(root.dashboard.late, Theme.orange)
        }
    }

    Card {
        objectName: "unfinishedCard"
        Layout.fillWidth: true
        visible: root.dashboard.unfinished.length > 0

        ColumnLayout {
            anchors.fill: parent
            spacing: 6

            Label {
                text: "Chantiers non terminés"
                font.pixelSize: Theme.bodySize + 1
                font.weight: Font.DemiBold
                color: Theme.text
            }
            Repeater {
                model: root.dashboard.unfinished

                ColumnLayout {
                    id: total

                    required property var modelData

                    Layout.fillWidth: true
                    Layout.topMargin: 2
                    spacing: 4

                    Label {
                        objectName: "unfinishedLine"
                        Layout.fillWidth: true
                        text: total.modelData.text
                        font.pixelSize: Theme.bodySize
                        color: Theme.text
                        wrapMode: Label.Wrap
                    }
                    SiteBudgetBar {
                        Layout.fillWidth: true
                        value: total.modelData.progress
                        over: total.modelData.over
                    }
                }
            }
        }
    }

    Card {
        objectName: "overrunCard"
        Layout.fillWidth: true
        visible: root.dashboard.overruns.length > 0
        background: Rectangle {
            radius: Theme.cardRadius
            color: Qt.rgba(Theme.red.r, Theme.red.g, Theme.red.b, 0.06)
            border.color: Qt.rgba(Theme.red.r, Theme.red.g, Theme.red.b, 0.25)
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 4

            Label {
                text: "⚠ Chantiers qui coûtent trop"
                font.pixelSize: Theme.bodySize + 1
                font.weight: Font.DemiBold
                color: Theme.red
            }
            Repeater {
                model: root.dashboard.overruns

                Label {
                    required property string modelData

                    objectName: "overrunLine"
                    Layout.fillWidth: true
                    text: modelData
                    font.pixelSize: Theme.bodySize
                    color: Theme.text
                    wrapMode: Label.Wrap
                }
            }
        }
    }
}
