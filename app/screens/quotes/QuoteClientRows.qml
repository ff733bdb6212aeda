import QtQuick
import QtQuick.Layouts
import Velmor

// The fields above the lines: the client and the subject, side by side when
// wide; then the currency and the owner's terms (`terms`: a quote's status
// and validity, an invoice's dates), which give focusLast() and tabForward.
ColumnLayout {
    id: root

    required property QuoteBodyEditor body
    property bool wide: true
    // The owner's own fields after the currency; the last one's Tab goes on
    // to the first line, which the owner wires.
    property Component terms

    // Shift+Tab from the first line comes to the last field.
    function focusLast() {
        // The terms are the owner's own item, known only as an Item here.
        // qmllint disable
        if (termsLoader.item && termsLoader.item.focusLast)
            termsLoader.item.focusLast()
        else
            subject.forceActiveFocus()
        // qmllint enable
    }

    spacing: 0

    // Client and subject, side by side when wide.
    GridLayout {
        Layout.fillWidth: true
        columns: root.wide ? 2 : 1
        columnSpacing: 12
        rowSpacing: 0

        ClientBox {
            objectName: "clientBox"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            readOnly: root.body.readOnly
            text: root.body.clientText
            chosen: root.body.hasClient
            onActivated: root.body.clientClicked()
        }
        Field {
            id: subject
            objectName: "subject"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "Objet (ex. installation électrique villa)"
            readOnly: root.body.readOnly
            text: root.body.subject
            onChanged: text => root.body.subject = text
        }
    }

    // The currency in 3 parts of 7 and the owner's terms (a quote's status
    // and validity) in 4 when wide; the currency alone on its row when narrow.
    GridLayout {
        id: settingsRow
        readonly property real part: (width - 2 * columnSpacing) / 7

        Layout.fillWidth: true
        columns: root.wide ? 2 : 1
        columnSpacing: 10
        rowSpacing: 0

        ComboField {
            objectName: "currency"
            Layout.fillWidth: true
            Layout.preferredWidth: root.wide ? 3 * settingsRow.part : -1
            visible: !root.body.readOnly
            label: "Devise"
            model: root.body.currencyOptions
            currentIndex: root.body.currencyIndex
            onChosen: index => root.body.currencyChosen(index)
        }
        Field {
            objectName: "currencyText"
            Layout.fillWidth: true
            Layout.preferredWidth: root.wide ? 3 * settingsRow.part : -1
            visible: root.body.readOnly
            readOnly: true
            label: "Devise"
            text: root.body.currencyOptions[root.body.currencyIndex] ?? ""
        }
        Loader {
            id: termsLoader
            Layout.fillWidth: true
            Layout.preferredWidth: root.wide ? 4 * settingsRow.part : -1
            sourceComponent: root.terms
        }
    }
}
