import QtQuick
import QtTest
import Velmor

// A count and its noun, as the screens write them through Forms.
TestCase {
    name: "Counted"

    function test_singularUpToOne_data() {
        return [
            { tag: "none", n: 0, text: "0 tâche" },
            { tag: "one", n: 1, text: "1 tâche" },
            { tag: "two", n: 2, text: "2 tâches" }
        ]
    }

    function test_singularUpToOne(data) {
        compare(Forms.counted(data.n, "tâche", "tâches"), data.text)
    }
}
