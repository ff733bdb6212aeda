pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// One job site in four tabs (summary, expenses, planning, reports), with the
// edit button and the menu in the title bar and a floating button that
// follows the tab. Opened through AppUi with `siteId`; closes with nothing
// (the caller reloads), also once the site is gone.
Page {
    id: page

    required property int siteId
    // The floating button of each tab: none on the summary.
    readonly property var addLabels: ["", "Dépense", "Tâche", "Nouveau bon"]

    signal done(var result)

    // The back hook: nothing is left unsaved here, the page leaves at once.
    function back() {
        page.done(undefined)
    }

    function addClicked() {
        if (tabs.currentIndex === 1)
            controller.newExpenseClicked()
        else if (tabs.currentIndex === 2)
            controller.newTaskClicked()
        else if (tabs.currentIndex === 3)
            controller.newReportClicked()
    }

    title: controller.name
    background: Rectangle {
        color: Theme.window
    }

    SiteDetailController {
        id: controller
        ui: AppUi
        siteId: page.siteId
        onCloseRequested: page.done(undefined)
    }

    // The first read, once the page is made and its caller listens: a site
    // that is gone closes the page at once.
    Timer {
        running: true
        interval: 0
        onTriggered: controller.reload()
    }
    StackView.onActivated: tabs.forceActiveFocus()
    FocusReturn {
        scope: page
        active: page.StackView.status === StackView.Active
    }

    // Keys rather than shortcuts: the page below may have shortcuts of its
    // own on the same keys.
    Keys.onPressed: event => {
        if (!controller.loaded || event.modifiers !== Qt.ControlModifier)
            return
        if (event.key === Qt.Key_N && tabs.currentIndex > 0) {
            page.addClicked()
            event.accepted = true
        } else if (event.key === Qt.Key_E) {
            controller.editClicked()
            event.accepted = true
        }
    }

    header: TitleBar {
        title: page.title
        showBack: true
        onBack: page.back()

        IconButton {
            objectName: "editButton"
            visible: controller.loaded
            iconName: "edit"
            iconColor: Theme.titleBarText
            text: "Modifier"
            onClicked: controller.editClicked()
        }
        MenuButton {
            id: menuButton
            objectName: "menuButton"
            visible: controller.loaded
            menu: actionsMenu

            ActionsMenu {
                id: actionsMenu
                objectName: "menu"
                button: menuButton

                MenuItem {
                    objectName: "expensesPdfEntry"
                    text: "Récapitulatif des dépenses (PDF)"
                    onTriggered: controller.menuChosen("pdf")
                }
                MenuItem {
                    objectName: "receiptsPdfEntry"
                    text: "Récapitulatif avec justificatifs (PDF)"
                    onTriggered: controller.menuChosen("receipts")
                }
                MenuItem {
                    objectName: "deleteSiteEntry"
                    text: "Supprimer le chantier"
                    onTriggered: controller.menuChosen("del")
                }
            }
        }
    }

    BusyIndicator {
        objectName: "progress"
        anchors.centerIn: parent
        running: !controller.loaded
        visible: running
        Material.accent: Theme.primary
    }

    ColumnLayout {
        anchors.fill: parent
        visible: controller.loaded
        spacing: 0

        TabBar {
            id: tabs
            objectName: "tabs"
            Layout.fillWidth: true
            focusPolicy: Qt.StrongFocus
            Material.accent: Theme.primary
            Material.background: Theme.surface
            // Left and Right go from tab to tab, Down into the tab's page.
            Keys.onLeftPressed: decrementCurrentIndex()
            Keys.onRightPressed: incrementCurrentIndex()
            Keys.onDownPressed: body.children[currentIndex].forceActiveFocus()

            Repeater {
                model: ["Résumé", "Dépenses", "Planning", "Bons et observations"]

                TabButton {
                    required property string modelData
                    text: modelData
                    width: implicitWidth
                    font.capitalization: Font.MixedCase
                    focusPolicy: Qt.NoFocus
                }
            }
        }

        StackLayout {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabs.currentIndex

            SiteSummaryTab {
                objectName: "summaryTab"
                summary: controller.summary
            }
            SiteDetailList {
                objectName: "expenseList"
                model: controller.expenses
                emptyText: "Aucune dépense. Ajoutez achats, main-d’œuvre, transport… avec la photo du reçu."
                onOpened: row => controller.expenseClicked(row)
                onDeleteRequested: row => controller.expenseHeld(row)
            }
            SiteDetailList {
                objectName: "taskList"
                model: controller.tasks
                tickable: true
                emptyText: "Aucune tâche. Planifiez les étapes du chantier avec leurs dates."
                onOpened: row => controller.taskClicked(row)
                onDeleteRequested: row => controller.taskHeld(row)
                onTicked: (row, done) => controller.taskTicked(row, done)
            }
            SiteDetailList {
                objectName: "reportList"
                model: controller.reports
                deletable: false
                emptyText: "Aucun bon. Créez un bon de travail, un bon d’intervention ou une observation avec photos."
                onOpened: row => controller.reportClicked(row)
            }
        }
    }

    FloatingButton {
        objectName: "addButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        visible: controller.loaded && text !== ""
        iconName: "add"
        text: page.addLabels[tabs.currentIndex]
        onClicked: page.addClicked()
    }
}
