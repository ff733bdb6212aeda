import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmor

// A dialog of fields over the window, with "Annuler" and "Enregistrer" (or
// `saveText`) under them. Enter saves as "Enregistrer" does, from a single-line field and from
// any control that leaves the key alone; a multi-line field takes it for a
// new line, a date field or a list of offers for its own choice. "Annuler",
// Escape and a click outside close it with nothing.
Dialog {
    id: root

    // "Enregistrer" or Enter: the dialog closes with done(result) when what
    // was typed can be kept, and otherwise marks what cannot and stays.
    signal saveRequested()
    signal done(var result)

    // The text of the save button.
    property string saveText: "Enregistrer"

    parent: Overlay.overlay
    // The window area; none while the popup is being made.
    readonly property real areaWidth: parent ? parent.width : 0
    anchors.centerIn: parent
    // The margins keep the dialog in a window too low for its fields, which
    // then scroll.
    margins: 12
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Material.accent: Theme.primary

    // The keys a field leaves alone come up to here.
    contentItem: FocusScope {
        Keys.onReturnPressed: root.saveRequested()
        Keys.onEnterPressed: root.saveRequested()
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
                text: root.saveText
                font.capitalization: Font.MixedCase
                highlighted: true
                Material.accent: Theme.primary
                onClicked: root.saveRequested()
            }
        }
    }
}
