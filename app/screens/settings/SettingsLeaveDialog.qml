import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// Asked when the settings page is left with typed changes. It closes with
// "save" or "discard"; Escape or a click outside keeps the person on the page.
Dialog {
    id: root

    signal done(var result)

    parent: Overlay.overlay
    // The window area; none while the popup is being made.
    readonly property real areaWidth: parent ? parent.width : 0
    anchors.centerIn: parent
    width: Math.min(420, areaWidth - 48)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Material.accent: Theme.primary

    contentItem: Label {
        text: "Enregistrer les modifications ?"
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
                objectName: "discardButton"
                text: "Ne pas enregistrer"
                font.capitalization: Font.MixedCase
                flat: true
                Material.foreground: Theme.primary
                onClicked: root.done("discard")
            }
            Button {
                objectName: "saveButton"
                text: "Enregistrer"
                font.capitalization: Font.MixedCase
                highlighted: true
                Material.accent: Theme.primary
                onClicked: root.done("save")
            }
        }
    }
}
