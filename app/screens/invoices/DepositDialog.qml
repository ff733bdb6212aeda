import QtQuick
import QtQuick.Layouts
import Velmor

// A deposit invoice on a quote: a percentage of its total or an amount in
// its currency, taxes included, of at most what is left to bill. Closes with
// {mode, value}.
FormDialog {
    id: root

    // The quote's currency, its total and what is left to bill of it.
    required property string currency
    required property real quoteTotal
    required property real leftToBill

    function save() {
        if (form.accept())
            root.done(form.deposit)
    }
    onSaveRequested: save()

    width: Math.min(420, areaWidth - 24)
    contentHeight: fields.implicitHeight
    title: "Facture d'acompte"
    saveText: "Créer"

    onOpened: valueField.forceActiveFocus()

    DepositForm {
        id: form
        currency: root.currency
        quoteTotal: root.quoteTotal
        leftToBill: root.leftToBill
    }

    ColumnLayout {
        id: fields
        anchors.fill: parent
        spacing: 8

        SegmentedChoice {
            objectName: "mode"
            segments: ["Pourcentage", "Montant"]
            currentIndex: form.modeIndex
            onChosen: index => form.modeIndex = index
        }
        Field {
            id: valueField
            objectName: "value"
            Layout.fillWidth: true
            label: form.modeIndex === 0 ? "Pourcentage du total" : "Montant (" + root.currency + ")"
            keyboardType: Field.Number
            text: form.value
            error: form.valueError
            onChanged: text => form.value = text
        }
    }
}
