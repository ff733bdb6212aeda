import QtQuick
import QtQuick.Layouts
import Velmor

// The quote's own fields above its lines: the client and the subject, side by
// side when wide; then the currency, the status and the validity.
ColumnLayout {
    id: root

    required property QuoteEditController controller
    property bool wide: true

    // Tab from the validity, the last field, goes on to the first line.
    signal tabForward()

    function focusLast() {
        validity.forceActiveFocus()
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
            text: root.controller.clientText
            chosen: root.controller.hasClient
            onActivated: root.controller.clientClicked()
        }
        Field {
            objectName: "subject"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "Objet (ex. installation électrique villa)"
            text: root.controller.subject
            onChanged: text => root.controller.subject = text
        }
    }

    // Currency, status and validity in 3, 2 and 2 parts when wide; the
    // currency alone on its row when narrow.
    GridLayout {
        id: settingsRow
        readonly property real part: (width - 2 * columnSpacing) / 7

        Layout.fillWidth: true
        columns: root.wide ? 3 : 2
        columnSpacing: 10
        rowSpacing: 0

        ComboField {
            objectName: "currency"
            Layout.fillWidth: true
            Layout.columnSpan: root.wide ? 1 : 2
            Layout.preferredWidth: root.wide ? 3 * settingsRow.part : -1
            label: "Devise"
            model: root.controller.currencyOptions
            currentIndex: root.controller.currencyIndex
            onChosen: index => root.controller.currencyChosen(index)
        }
        ComboField {
            objectName: "status"
            Layout.fillWidth: true
            Layout.preferredWidth: root.wide ? 2 * settingsRow.part : 1
            label: "Statut"
            model: root.controller.statusOptions
            currentIndex: root.controller.statusIndex
            onChosen: index => root.controller.statusIndex = index
        }
        Field {
            id: validity
            objectName: "validity"
            Layout.fillWidth: true
            Layout.preferredWidth: root.wide ? 2 * settingsRow.part : 1
            label: "Validité (jours)"
            keyboardType: Field.Number
            text: root.controller.validity
            error: root.controller.validityError
            onChanged: text => root.controller.validity = text
            Keys.onTabPressed: root.tabForward()
        }
    }
}
