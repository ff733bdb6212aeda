import QtQuick
import QtTest
import Velmor

Item {
    id: root
    width: 800
    height: 600

    Component {
        id: confirmComponent

        Confirm {
            message: "Supprimer ce client ?"
        }
    }

    SignalSpy {
        id: answers
        signalName: "answered"
    }

    TestCase {
        name: "Confirm"
        when: windowShown

        function ask(properties) {
            const dialog = createTemporaryObject(confirmComponent, root, properties || {})
            answers.clear()
            answers.target = dialog
            dialog.open()
            tryCompare(dialog, "opened", true)
            return dialog
        }

        function test_buttonsInOrder() {
            const dialog = ask()
            const cancel = findChild(dialog, "cancelButton")
            const ok = findChild(dialog, "okButton")
            compare(cancel.text, "Annuler")
            compare(ok.text, "Supprimer")
            verify(ok.highlighted)
            verify(cancel.mapToItem(null, 0, 0).x < ok.mapToItem(null, 0, 0).x)
            compare(dialog.title, "")
        }

        function test_okLabel() {
            const dialog = ask({ ok: "Convertir" })
            compare(findChild(dialog, "okButton").text, "Convertir")
        }

        function test_answers_data() {
            return [
                { tag: "ok", how: "ok", answer: true },
                { tag: "Annuler", how: "cancel", answer: false },
                { tag: "click outside", how: "outside", answer: false },
                { tag: "Escape", how: "escape", answer: false }
            ]
        }

        function test_answers(data) {
            const dialog = ask()
            if (data.how === "ok")
                mouseClick(findChild(dialog, "okButton"))
            else if (data.how === "cancel")
                mouseClick(findChild(dialog, "cancelButton"))
            else if (data.how === "outside")
                mouseClick(root, 5, 5)
            else
                keyClick(Qt.Key_Escape)
            tryCompare(answers, "count", 1)
            compare(answers.signalArguments[0][0], data.answer)
            tryCompare(dialog, "visible", false)
            compare(answers.count, 1)
        }
    }
}
