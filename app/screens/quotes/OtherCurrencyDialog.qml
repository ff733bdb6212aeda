import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmor

// A currency outside the table, typed by its code. Opened through AppUi;
// "OK" closes with the text typed, "Annuler" with nothing.
Dialog {
    id: root

    signal done(var result)

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(400, parent.width - 48)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: "Autre devise"
    Material.accent: Theme.primary

    onOpened: code.forceActiveFocus()
    onAccepted: done(code.text)

    Field {
        id: code
        objectName: "code"
        width: parent.width
        label: "Code de la devise (ex. INR, FCFA)"
        onAccepted: root.accept()
    }

    // Codes are written in capitals, five characters at most.
    Binding {
        target: code.editor
        property: "maximumLength"
        value: 5
    }
    Binding {
        target: code.editor
        property: "font.capitalization"
        value: Font.AllUppercase
    }
    Binding {
        target: code.editor
        property: "inputMethodHints"
        value: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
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
                objectName: "okButton"
                text: "OK"
                font.capitalization: Font.MixedCase
                highlighted: true
                Material.accent: Theme.primary
                onClicked: root.accept()
            }
        }
    }
}
