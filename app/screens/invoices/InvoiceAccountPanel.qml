pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// Under an issued invoice's totals: what it asks, what was taken back, paid
// and what remains; then its payments (a click shows its receipt, a long press
// or a right click offers to delete it), refunds among them, and its credit
// notes (a click shows the credit note).
ColumnLayout {
    id: root

    required property InvoiceEditController controller

    spacing: 6

    Label {
        text: "RÈGLEMENTS"
        font.pixelSize: Theme.bodySize
        font.bold: true
        font.letterSpacing: 1.2
        color: Theme.primary
    }
    GridLayout {
        Layout.fillWidth: true
        columns: 2
        columnSpacing: 16
        rowSpacing: 2

        Label { text: "Montant de la facture"; color: Theme.text }
        Label { objectName: "invoiceAmount"; Layout.alignment: Qt.AlignRight; text: root.controller.amount; color: Theme.text }
        Label { text: "Avoirs"; color: Theme.text; visible: root.controller.creditNotes.length > 0 }
        Label { Layout.alignment: Qt.AlignRight; text: "− " + root.controller.credited; color: Theme.text; visible: root.controller.creditNotes.length > 0 }
        Label { text: "Payé"; color: Theme.text }
        Label { objectName: "paid"; Layout.alignment: Qt.AlignRight; text: root.controller.paid; color: Theme.text }
        Label { text: "Reste à payer"; font.bold: true; color: Theme.primary }
        Label { objectName: "remaining"; Layout.alignment: Qt.AlignRight; text: root.controller.remaining; font.bold: true; color: Theme.primary }
    }

    Repeater {
        objectName: "payments"
        model: root.controller.payments

        ItemDelegate {
            id: paymentRow
            objectName: "payment"
            required property var modelData
            required property int index

            Layout.fillWidth: true
            leftPadding: 0
            topPadding: 8
            bottomPadding: 8
            text: (modelData.number !== "" ? modelData.number + " · " : "")
                  + modelData.date + " · " + modelData.method
                  + (modelData.reference !== "" ? " · " + modelData.reference : "")
                  + " — " + modelData.amount
            font.pixelSize: Theme.bodySize
            ToolTip.visible: hovered && !modelData.refund
            ToolTip.delay: 600
            ToolTip.text: "Afficher le reçu"
            onClicked: root.controller.receiptClicked(paymentRow.index)
            onPressAndHold: root.controller.paymentHeld(paymentRow.index)
            Keys.onMenuPressed: root.controller.paymentHeld(paymentRow.index)
            Keys.onDeletePressed: root.controller.paymentHeld(paymentRow.index)

            RightClickArea {
                onClicked: root.controller.paymentHeld(paymentRow.index)
            }
        }
    }
    Repeater {
        objectName: "creditNotes"
        model: root.controller.creditNotes

        ItemDelegate {
            id: creditNoteRow
            objectName: "creditNote"
            required property var modelData
            required property int index

            Layout.fillWidth: true
            leftPadding: 0
            text: "Avoir " + modelData.number + " du " + modelData.date + " — "
                  + modelData.amount + " : " + modelData.reason
            font.pixelSize: Theme.bodySize
            onClicked: root.controller.creditNoteDocumentClicked(creditNoteRow.index)
        }
    }
}
