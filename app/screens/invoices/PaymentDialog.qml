import QtQuick
import QtQuick.Layouts
import Velmor

// A payment on an issued invoice: its day, its amount in the invoice's
// currency (what remains, offered), the method and a reference. Opened
// through AppUi: "Enregistrer" closes with the payment, "Annuler", Escape
// or a click outside with nothing.
FormDialog {
    id: root

    // The payment offered (a Payment) and the invoice's currency code.
    required property var payment
    required property string currency

    function save() {
        if (form.accept())
            root.done(form.payment)
    }
    onSaveRequested: save()

    width: Math.min(420, areaWidth - 24)
    contentHeight: fields.implicitHeight
    title: "Enregistrer un paiement"

    onOpened: amountField.forceActiveFocus()

    PaymentForm {
        id: form
        payment: root.payment
        currency: root.currency
    }

    ColumnLayout {
        id: fields
        anchors.fill: parent
        spacing: 0

        DateField {
            objectName: "date"
            Layout.fillWidth: true
            label: "Date"
            value: form.date
            onChanged: date => {
                if (date)
                    form.date = date
            }
        }
        Field {
            id: amountField
            objectName: "amount"
            Layout.fillWidth: true
            label: "Montant (" + root.currency + ")"
            keyboardType: Field.Number
            text: form.amount
            error: form.amountError
            onChanged: text => form.amount = text
        }
        ComboField {
            objectName: "method"
            Layout.fillWidth: true
            label: "Mode de paiement"
            model: form.methods
            currentIndex: form.methodIndex
            onChosen: index => form.methodIndex = index
        }
        Field {
            objectName: "reference"
            Layout.fillWidth: true
            label: "Référence (n° de chèque, de transaction…)"
            text: form.reference
            onChanged: text => form.reference = text
        }
    }
}
