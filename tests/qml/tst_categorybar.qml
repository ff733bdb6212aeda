import QtQuick
import QtTest
import Velmor

Item {
    width: 800
    height: 200

    CategoryBar {
        id: bar
        width: parent.width
        categories: ["Plomberie", "Services", "Outillage"]
        // The caller keeps the selection, as the screens do.
        onChosen: category => selectedCategory = category
    }

    SignalSpy {
        id: chosen
        target: bar
        signalName: "chosen"
    }

    TestCase {
        name: "CategoryBar"
        when: windowShown

        function init() {
            bar.selectedCategory = ""
            chosen.clear()
        }

        function chip(index) {
            return findChild(bar, "chip" + index)
        }

        function test_chipsInOrder() {
            compare(bar.height, 44)
            compare(chip(0).text, "Toutes")
            compare(chip(1).text, "Plomberie")
            compare(chip(3).text, "Outillage")
            verify(chip(0).selected)
            verify(!chip(1).selected)
        }

        function test_tappingChipsSelectsThem() {
            mouseClick(chip(2))
            compare(chosen.count, 1)
            compare(chosen.signalArguments[0][0], "Services")
            verify(chip(2).selected)
            verify(!chip(0).selected)

            mouseClick(chip(0))
            compare(chosen.signalArguments[1][0], "")
            verify(chip(0).selected)
        }

        function test_tappingTheSelectedChipKeepsIt() {
            mouseClick(chip(1))
            mouseClick(chip(1))
            compare(chosen.count, 2)
            compare(chosen.signalArguments[1][0], "Plomberie")
            verify(chip(1).selected)
        }
    }
}
