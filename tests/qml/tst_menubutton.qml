import QtQuick
import QtQuick.Controls
import QtTest
import Velmor

Item {
    width: 600
    height: 400

    MenuButton {
        id: button
        x: 500
        y: 10
        menu: actions
        // A mouse on a desktop (the offscreen platform shows no hover by itself).
        hoverEnabled: true

        Menu {
            id: actions
            y: button.height
            x: button.width - width

            MenuItem {
                text: "Signature du client"
            }
        }
    }

    TestCase {
        name: "MenuButton"
        when: windowShown

        // The tooltip shows on the button until the menu opens under it, and
        // stays away while the menu is open even with the pointer still there.
        function test_tooltipKeepsAwayWhileTheMenuIsOpen() {
            mouseMove(button, button.width / 2, button.height / 2)
            tryVerify(() => button.ToolTip.visible)
            mouseClick(button)
            tryCompare(actions, "opened", true)
            // The pointer rests on the button, beside the open menu.
            mouseMove(button, button.width / 2 + 1, button.height / 2)
            tryVerify(() => button.hovered)
            wait(button.ToolTip.delay + 200)
            verify(!button.ToolTip.visible)
            actions.close()
            tryCompare(actions, "visible", false)
        }
    }
}
