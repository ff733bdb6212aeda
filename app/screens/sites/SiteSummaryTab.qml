pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// The summary of a site: its identity, its budget against what was spent
// (with the sums per category) and what was invoiced and received for the
// quote it was made from, the progress of its tasks and its reports,
// and its notes. `summary` is SiteDetailController.summary.
ScrollView {
    id: root

    required property var summary
    readonly property color orange: "#E65100"
    readonly property color green: "#2E7D32"

    contentWidth: availableWidth
    activeFocusOnTab: true

    ColumnLayout {
        width: Math.min(root.availableWidth - 24, 720)
        x: (root.availableWidth - width) / 2
        spacing: 0

        Item {
            implicitHeight: 6
        }

        Card {
            objectName: "identityCard"
            Layout.fillWidth: true

            ColumnLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 6

                Label {
                    objectName: "status"
                    text: root.summary.status ?? ""
                    font.pixelSize: Theme.bodySize + 1
                    font.weight: Font.Bold
                    color: Theme.primary
                }
                Repeater {
                    model: root.summary.facts ?? []

                    SiteSummaryRow {
                        required property var modelData
                        label: modelData.label
                        value: modelData.value
                    }
                }
                SiteSummaryRow {
                    label: "Début"
                    value: root.summary.start ?? ""
                }
                SiteSummaryRow {
                    label: "Fin prévue"
                    value: root.summary.end ?? ""
                    color: root.summary.late ? root.orange : Theme.text
                }
                Label {
                    objectName: "lateWarning"
                    visible: root.summary.late ?? false
                    text: "⚠ Chantier en retard"
                    font.pixelSize: Theme.bodySize
                    font.weight: Font.DemiBold
                    color: root.orange
                }
            }
        }

        Card {
            objectName: "budgetCard"
            Layout.fillWidth: true

            ColumnLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 6

                Label {
                    text: "Budget"
                    font.pixelSize: Theme.mediumTitleSize
                    font.weight: Font.Bold
                    color: Theme.text
                }
                SiteSummaryRow {
                    label: "Budget prévu"
                    value: root.summary.budget ?? ""
                }
                SiteSummaryRow {
                    objectName: "spentRow"
                    label: "Dépensé"
                    value: root.summary.spent ?? ""
                    bold: true
                    color: root.summary.overspent ? Theme.red : Theme.text
                }
                SiteSummaryRow {
                    objectName: "balanceRow"
                    label: root.summary.balanceLabel ?? "Reste"
                    value: root.summary.balance ?? ""
                    bold: true
                    color: root.summary.balanceOver ? Theme.red : root.green
                }
                ProgressBar {
                    objectName: "budgetBar"
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    visible: root.summary.hasBudget ?? false
                    value: root.summary.budgetRatio ?? 0
                    contentItem: SiteSummaryBar {
                        ratio: root.summary.budgetRatio ?? 0
                        barColor: root.summary.overspent ? Theme.red : Theme.primary
                    }
                    background: null
                }
                Label {
                    objectName: "budgetUse"
                    visible: root.summary.hasBudget ?? false
                    text: root.summary.budgetUse ?? ""
                    font.pixelSize: Theme.smallSize
                    color: Theme.mutedText
                }
                Label {
                    objectName: "billing"
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    visible: text !== ""
                    text: root.summary.billing ?? ""
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.bodySize
                    font.weight: Font.Medium
                    color: Theme.primary
                }
                ColumnLayout {
                    objectName: "categories"
                    Layout.fillWidth: true
                    visible: (root.summary.categories ?? []).length > 0
                    spacing: 6

                    Rectangle {
                        Layout.fillWidth: true
                        Layout.topMargin: 6
                        Layout.bottomMargin: 4
                        implicitHeight: 1
                        color: Theme.divider
                    }
                    Label {
                        text: "Par catégorie"
                        font.pixelSize: Theme.bodySize
                        font.weight: Font.DemiBold
                        color: Theme.text
                    }
                    Repeater {
                        model: root.summary.categories ?? []

                        SiteSummaryRow {
                            required property var modelData
                            label: modelData.label
                            value: modelData.value
                        }
                    }
                }
            }
        }

        Card {
            objectName: "progressCard"
            Layout.fillWidth: true

            ColumnLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 6

                Label {
                    text: "Avancement"
                    font.pixelSize: Theme.mediumTitleSize
                    font.weight: Font.Bold
                    color: Theme.text
                }
                SiteSummaryRow {
                    label: "Tâches terminées"
                    value: root.summary.tasksDone ?? ""
                }
                ProgressBar {
                    objectName: "taskBar"
                    Layout.fillWidth: true
                    visible: root.summary.hasTasks ?? false
                    value: root.summary.taskRatio ?? 0
                    contentItem: SiteSummaryBar {
                        ratio: root.summary.taskRatio ?? 0
                        barColor: Theme.primary
                    }
                    background: null
                }
                SiteSummaryRow {
                    label: "Tâches en retard"
                    value: String(root.summary.lateTasks ?? 0)
                }
                SiteSummaryRow {
                    label: "Bons et observations"
                    value: String(root.summary.reportCount ?? 0)
                }
            }
        }

        Card {
            objectName: "notesCard"
            Layout.fillWidth: true
            visible: (root.summary.notes ?? "") !== ""

            Label {
                anchors.left: parent.left
                anchors.right: parent.right
                text: root.summary.notes ?? ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Theme.bodySize
                color: Theme.text
            }
        }

        Item {
            implicitHeight: 12
        }
    }
}
