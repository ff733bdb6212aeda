import QtQuick
import QtQuick.Layouts
import Velmor

// A client's four texts, in this order: the name, the phone, the e-mail and
// the address. The texts stay as typed: typedClient() trims them and refuses
// a blank name, which check() marks.
ColumnLayout {
    id: root

    property alias name: nameField.text
    property alias phone: phoneField.text
    property alias email: emailField.text
    property alias address: addressField.text
    property int addressLines: 1

    // Enter in a single-line field: the texts are to be used.
    signal accepted()

    function focusName() {
        nameField.forceActiveFocus()
    }

    // A save is asked: true when the texts can be kept, else the name is
    // marked until one is typed.
    function check(): bool {
        return form.accept()
    }

    ClientForm {
        id: form
        name: nameField.text
    }

    spacing: 0

    Field {
        id: nameField
        objectName: "name"
        Layout.fillWidth: true
        label: "Nom ou entreprise"
        error: form.nameError
        onAccepted: root.accepted()
    }
    Field {
        id: phoneField
        objectName: "phone"
        Layout.fillWidth: true
        label: "Téléphone"
        keyboardType: Field.Phone
        onAccepted: root.accepted()
    }
    Field {
        id: emailField
        objectName: "email"
        Layout.fillWidth: true
        label: "E-mail"
        keyboardType: Field.Email
        onAccepted: root.accepted()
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
