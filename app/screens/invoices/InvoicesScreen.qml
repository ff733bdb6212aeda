pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// The invoice list: what is still owed per currency and how much of it is
// late, the search, the chips "Toutes", "À encaisser", "En retard", "Payées",
// and one row per invoice (newest first); a row opens the invoice in its
// editor, "Nouvelle facture" (or Ctrl+N) starts a blank one.
Page {
    id: page

    title: "Factures"
    background: Rectangle {
        color: Theme.window
    }

    InvoicesController {
        id: controller
        ui: AppUi
    }

    Component.onCompleted: controller.reload()

    FocusReturn {
        scope: page
    }

    header: TitleBar {
        title: page.title

        IconButton {
            objectName: "exportButton"
            iconName: "description"
            iconColor: Theme.titleBarText
            text: "Exporter pour le comptable… (Ctrl+Maj+E)"
            onClicked: controller.exportClicked()
        }
    }

    PageShortcut {
        page: page
        sequence: "Ctrl+Shift+E"
        onActivated: controller.exportClicked()
    }

    PageShortcut {
        page: page
        sequence: "Ctrl+N"
        onActivated: controller.newInvoiceClicked()
    }
    PageShortcut {
        page: page
        sequence: "Ctrl+F"
        onActivated: search.forceActiveFocus()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        InvoiceReceivables {
            objectName: "receivables"
            Layout.fillWidth: true
            ready: controller.receivablesReady
            receivables: controller.receivables
        }

        SearchField {
            id: search
            objectName: "search"
            Layout.fillWidth: true
            Layout.margins: 12
            Layout.bottomMargin: 4
            placeholderText: "Rechercher (numéro, client, devis)"
            text: controller.search
            onEdited: text => controller.search = text
            Keys.onDownPressed: list.forceActiveFocus()
        }

        CategoryBar {
            objectName: "filters"
            Layout.fillWidth: true
            categories: controller.filterLabels
            selectedCategory: controller.filterLabel
            onChosen: label => controller.chooseFilter(label)
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: list
                objectName: "invoiceList"
                anchors.fill: parent
                visible: controller.ready && count > 0
                clip: true
                model: controller.invoices
                bottomMargin: 88
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                Keys.onReturnPressed: controller.rowClicked(currentIndex)
                Keys.onEnterPressed: controller.rowClicked(currentIndex)

                delegate: InvoiceRow {
                    required property int index

                    width: ListView.view.width
                    onClicked: controller.rowClicked(index)
                }
            }

            BusyIndicator {
                objectName: "progress"
                anchors.centerIn: parent
                running: !controller.ready
                visible: running
                Material.accent: Theme.primary
            }

            EmptyListNotice {
                objectName: "emptyText"
                visible: controller.ready && list.count === 0
                text: controller.emptyText
                hint: controller.search === "" && controller.filterLabel === ""
                      ? "Appuyez sur « Nouvelle facture » pour commencer, ou facturez un devis depuis son menu."
                      : ""
            }
        }
    }

    FloatingButton {
        objectName: "newInvoice"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        iconName: "add"
        text: "Nouvelle facture"
        onClicked: controller.newInvoiceClicked()
    }
}
