import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// A question without title: "Annuler" then a filled button reading `ok`.
// `answered` comes once: true for `ok`; "Annuler", a click outside and Escape
// all answer false.
Dialog {
    id: root

    property string message
    property string ok: "Supprimer"
    property bool answer: false

    signal answered(bool yes)

    parent: Overlay.overlay
    // The window area; none while the popup is being made.
    readonly property real areaWidth: parent ? parent.width : 0
    anchors.centerIn: parent
    width: Math.min(420, areaWidth - 48)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Material.accent: Theme.primary

    onClosed: answered(answer)

    contentItem: Label {
        text: root.message
        wrapMode: Label.Wrap
        font.pixelSize: Theme.bodySize + 1
        color: Theme.text
    }

    footer: Pane {
        padding: 8
        rightPadding: 16
        background: null

        RowLayout {
            anchors.right: parent.right
            spacing: 8

            Button {
                objectName: "cancelButton"
                text: "Annuler"
                font.capitalization: Font.MixedCase
                flat: true
                Material.foreground: Theme.primary
                onClicked: root.close()
            }
            Button {
                objectName: "okButton"
                text: root.ok
                font.capitalization: Font.MixedCase
                highlighted: true
                Material.accent: Theme.primary
                onClicked: {
                    root.answer = true
                    root.close()
                }
            }
        }
    }
}
