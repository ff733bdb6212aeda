import QtQuick
import Velmor

// How much of a budget is spent: a thin bar, full at the budget, red once the
// spending goes beyond it and in the primary colour below.
Rectangle {
    id: root

    // 0..1
    property real value
    property bool over

    implicitHeight: 6
    radius: height / 2
    color: "#E3E7EE"

    Rectangle {
        objectName: "budgetFill"
        width: parent.width * Math.max(0, Math.min(1, root.value))
        height: parent.height
        radius: parent.radius
        color: root.over ? Theme.red : Theme.primary
    }
}
