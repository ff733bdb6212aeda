import QtQuick
import QtQuick.Layouts
import Velmor

// A credit note on an issued invoice: the amount taken back (what remains,
// offered) and its reason, which is required. Closes with {amount, reason}.
FormDialog {
    id: root

    // The amount offered, as its field shows it, and the invoice's currency.
    required property string amount
    required property string currency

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
    }
}
