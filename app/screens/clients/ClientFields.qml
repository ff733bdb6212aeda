import QtQuick
import QtQuick.Layouts
import Velmor

// A client's four texts, in this order: the name, the phone, the e-mail and
// the address. Enter in a single-line field goes on to the next one. The texts
// stay as typed: typedClient() trims them and refuses a blank name.
ColumnLayout {
    id: root

    property alias name: nameField.text
    property alias phone: phoneField.text
    property alias email: emailField.text
    property alias address: addressField.text
    property int addressLines: 1

    // Enter in the address, when it is a single line.
    signal accepted()

    function focusName() {
        nameField.forceActiveFocus()
    }

    spacing: 0

    Field {
        id: nameField
        objectName: "name"
        Layout.fillWidth: true
        label: "Nom ou entreprise"
        onAccepted: phoneField.forceActiveFocus()
    }
    Field {
        id: phoneField
        objectName: "phone"
        Layout.fillWidth: true
        label: "Téléphone"
        keyboardType: Field.Phone
        onAccepted: emailField.forceActiveFocus()
    }
    Field {
        id: emailField
        objectName: "email"
        Layout.fillWidth: true
        label: "E-mail"
        keyboardType: Field.Email
        onAccepted: addressField.forceActiveFocus()
    }
    Field {
        id: addressField
        objectName: "address"
        Layout.fillWidth: true
        label: "Adresse"
        maxLines: root.addressLines
        onAccepted: root.accepted()
    }
}
