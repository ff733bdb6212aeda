import QtQuick
import QtTest
import Velmor

Item {
    width: 800
    height: 600

    Toast {
        id: toast
    }

    TestCase {
        name: "Toast"
        when: windowShown

        function cleanup() {
            toast.close()
            tryCompare(toast, "visible", false)
            toast.duration = 4000
        }

        function test_secondMessageReplacesTheFirstAtOnce() {
            toast.show("Devis enregistré.")
            toast.show("Client supprimé.")
            compare(toast.text, "Client supprimé.")
            verify(toast.visible)
            compare(toast.contentItem.text, "Client supprimé.")
        }

        function test_newMessageRestartsTheDisplayTime() {
            toast.duration = 300
            toast.show("Premier")
            wait(200)
            toast.show("Second")
            wait(200)
            verify(toast.opened)
            tryCompare(toast, "visible", false, 2000)
        }

        function test_sitsAtTheBottom() {
            toast.show("Message")
            tryCompare(toast, "opened", true)
            verify(toast.y + toast.height <= toast.parent.height)
            verify(toast.y > toast.parent.height / 2)
        }
    }
}
