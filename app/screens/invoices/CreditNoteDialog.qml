import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// A credit note on an issued invoice: the amount taken back (at most what
// the invoice still bills) and its reason, which is required; when it leaves
// paid beyond what is owed, the refund and how it is made. Closes with
// {amount, reason, method}.
FormDialog {
    id: root

    // The amount and reason offered (as typed the last time, when refused),
    // the invoice's currency, what it still bills and what was paid on it.
    required property string amount
    required property string reason
    required property string currency
    required property real creditable
    required property real paid

    function save() {
        if (form.accept())
            root.done(form.note)
    }
    onSaveRequested: save()

    width: Math.min(420, areaWidth - 24)
    contentHeight: fields.implicitHeight
    title: "Faire un avoir"

    onOpened: reasonField.forceActiveFocus()

    CreditNoteForm {
        id: form
        amount: root.amount
        reason: root.reason
        currency: root.currency
        creditable: root.creditable
        paid: root.paid
    }

    ColumnLayout {
        id: fields
        anchors.fill: parent
        spacing: 0

        Field {
            objectName: "amount"
            Layout.fillWidth: true
            label: "Montant (" + root.currency + ")"
            keyboardType: Field.Number
            text: form.amount
            error: form.amountError
            onChanged: text => form.amount = text
        }
        Field {
            id: reasonField
            objectName: "reason"
            Layout.fillWidth: true
            label: "Motif (ex. remise accordée, travaux non réalisés)"
            text: form.reason
            error: form.reasonError
            onChanged: text => form.reason = text
        }
        Label {
            objectName: "refund"
            Layout.fillWidth: true
            Layout.topMargin: 4
            visible: form.refundText !== ""
            text: form.refundText
            wrapMode: Text.Wrap
            font.bold: true
            color: Theme.primary
        }
        ComboField {
            objectName: "refundMethod"
            Layout.fillWidth: true
            visible: form.refundText !== ""
            label: "Remboursé par"
            model: form.methods
            currentIndex: form.methodIndex
            onChosen: index => form.methodIndex = index
        }
    }
}
