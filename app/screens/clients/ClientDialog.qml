import QtQuick
import QtQuick.Controls
import Velmor

// A client's fields, for a new client or a stored one. Opened through AppUi
// with the title and the client's texts; "Enregistrer" (or Enter) closes
// with the four texts as typed (the controller decides what is stored), or
// marks a blank name and stays; "Annuler", a click outside and Escape close
// with nothing.
FormDialog {
    id: root

    property string name
    property string phone
    property string email
    property string address

    width: Math.min(implicitWidth, areaWidth - 24)

    onOpened: fields.focusName()
    onSaveRequested: {
        if (fields.check())
            done({ name: fields.name, phone: fields.phone, email: fields.email, address: fields.address })
    }

    // The body is 420 wide and scrolls when the window is too low for it.
    contentWidth: 420
    contentHeight: fields.implicitHeight

    ScrollView {
        id: body
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true

        ClientFields {
            id: fields
            width: body.availableWidth
            name: root.name
            phone: root.phone
            email: root.email
            address: root.address
            addressLines: 2
        }
    }
}
