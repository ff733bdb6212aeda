import QtQuick
import QtQuick.Layouts
import Velmor

// The quote's own terms beside its currency: its status and its validity.
RowLayout {
    id: root

    required property QuoteEditController controller

    // Tab from the validity, the last field, goes on to the first line.
    signal tabForward()

    function focusLast() {
        validity.forceActiveFocus()
    }

    spacing: 10

    ComboField {
        objectName: "status"
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        label: "Statut"
        model: root.controller.statusOptions
        currentIndex: root.controller.statusIndex
        onChosen: index => root.controller.statusIndex = index
    }
    Field {
        id: validity
        objectName: "validity"
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        label: "Validité (jours)"
        keyboardType: Field.Number
        text: root.controller.validity
        error: root.controller.validityError
        onChanged: text => root.controller.validity = text
        Keys.onTabPressed: root.tabForward()
    }
}
