import QtQuick
import Velmor

// A currency outside the table, typed by its code. Opened through AppUi;
// "OK" (or Enter) closes with the text typed, "Annuler" with nothing.
FormDialog {
    id: root

    width: Math.min(400, areaWidth - 48)
    contentHeight: code.implicitHeight
    title: "Autre devise"
    saveText: "OK"

    onOpened: code.forceActiveFocus()
    onSaveRequested: done(code.text)

    Field {
        id: code
        objectName: "code"
        width: parent.width
        label: "Code de la devise (ex. INR, FCFA)"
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
}
