import QtQuick
import QtTest
import Velmor

Item {
    width: 600
    height: 400

    Column {
        width: 300

        Field {
            id: single
            width: parent.width
            label: "Nom"
            text: "Dupont"
        }
        Field {
            id: multi
            width: parent.width
            label: "Observations"
            maxLines: 3
        }
        Field {
            id: number
            width: parent.width
            label: "Taux"
            keyboardType: Field.Number
        }
    }

    SignalSpy {
        id: changes
        target: single
        signalName: "changed"
    }

    TestCase {
        name: "Field"
        when: windowShown

        function init() {
            single.text = "Dupont"
            multi.text = ""
            changes.clear()
        }

        function test_kinds() {
            compare(single.keyboardType, Field.Text)
            verify(!single.multiline)
            compare(multi.keyboardType, Field.Multiline)
            verify(multi.multiline)
            verify(!number.multiline)
            compare(number.editor.inputMethodHints, Qt.ImhFormattedNumbersOnly)
        }

        function test_typingReportsEachChange() {
            single.forceActiveFocus()
            single.editor.cursorPosition = single.text.length
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_B)
            compare(single.text, "Dupontab")
            compare(changes.count, 2)
            compare(changes.signalArguments[1][0], "Dupontab")
        }

        function test_settingTheTextReportsNothing() {
            single.text = "Martin"
            compare(single.editor.text, "Martin")
            compare(changes.count, 0)
        }

        function test_multiLineHeightFollowsMaxLines() {
            verify(multi.height > single.height * 1.5)
            multi.forceActiveFocus()
            keyClick(Qt.Key_X)
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Y)
            compare(multi.text, "x\ny")
        }

        function test_spaceAboveAndBelow() {
            compare(single.height, Theme.fieldHeight + 12)
        }
    }
}
