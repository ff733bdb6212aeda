import QtQuick
import QtQuick.Controls
import QtTest
import Velmor

Item {
    id: window
    width: 800
    height: 600

    // A bar of buttons at the bottom of the window, as the quote editor has.
    Button {
        id: bottomButton
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 120
        text: "Enregistrer"
    }

    Toast {
        id: toast
    }

    SignalSpy {
        id: clicks
        target: bottomButton
        signalName: "clicked"
    }

    TestCase {
        name: "Toast"
        when: windowShown

        function cleanup() {
            toast.close()
            tryCompare(toast, "visible", false)
            toast.duration = 4000
            clicks.clear()
        }

        function test_secondMessageReplacesTheFirstAtOnce() {
            toast.show("Devis enregistré.")
            toast.show("Client supprimé.")
            compare(toast.text, "Client supprimé.")
            verify(toast.visible)
            compare(findChild(toast, "message").text, "Client supprimé.")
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
            tryCompare(toast, "opacity", 1)
            verify(toast.y + toast.height <= toast.parent.height)
            verify(toast.y > toast.parent.height / 2)
        }

        // A click on the message reaches the button under it.
        function test_clicksGoThroughToTheButtonUnder() {
            toast.show("Devis enregistré.")
            tryCompare(toast, "opacity", 1)
            const middle = toast.mapToItem(window, toast.width / 2, toast.height / 2)
            verify(bottomButton.contains(bottomButton.mapFromItem(window, middle.x, middle.y)))
            mouseClick(window, middle.x, middle.y)
            compare(clicks.count, 1)
            verify(toast.visible)
        }
    }
}
