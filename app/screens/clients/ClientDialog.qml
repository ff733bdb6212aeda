import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmor

// A client's fields, for a new client or a stored one. Opened through AppUi
// with the title and the client's texts; "Enregistrer" closes with the four
// texts as typed (the controller decides what is stored), "Annuler", a click
// outside and Escape with nothing.
Dialog {
    id: root

    property string name
    property string phone
    property string email
    property string address

    signal done(var result)

    parent: Overlay.overlay
    // The window area; none while the popup is being made.
    readonly property real areaWidth: parent ? parent.width : 0
    anchors.centerIn: parent
    width: Math.min(implicitWidth, areaWidth - 24)
    // Never taller than the window: the body scrolls instead.
    margins: 12
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Material.accent: Theme.primary

    onOpened: fields.focusName()
    onAccepted: done({ name: fields.name, phone: fields.phone, email: fields.email, address: fields.address })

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

    footer: Pane {
        padding: 8
        rightPadding: 16
        background: null

        Row {
            anchors.right: parent.right
            spacing: 8

            Button {
                objectName: "cancelButton"
                text: "Annuler"
                flat: true
                font.capitalization: Font.MixedCase
                Material.foreground: Theme.primary
                onClicked: root.reject()
            }
            Button {
                objectName: "saveButton"
                text: "Enregistrer"
                font.capitalization: Font.MixedCase
                highlighted: true
                Material.accent: Theme.primary
                onClicked: root.accept()
            }
        }
    }
}
