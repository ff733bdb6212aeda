import QtQuick
import QtQuick.Controls
import Velmor

// The look shared by Field and DateField: a white box with a thin outline of
// radius 4 and a label that sits inside while the box is empty and floats onto
// the top border once it holds something or has the focus.
Item {
    id: root

    property string label
    property bool floating: false
    property bool focused: false
    property bool hovered: false
    // Drawn in the error colour: what the box holds cannot be used.
    property bool error: false
    // Where the label rests inside an empty box (middle of the first line).
    property real restingCenter: Theme.fieldHeight / 2
    default property alias content: contentArea.data

    implicitHeight: Theme.fieldHeight

    Rectangle {
        id: box
        anchors.fill: parent
        color: Theme.surface
        radius: Theme.fieldRadius
        border.width: root.focused ? 2 : 1
        border.color: root.error ? Theme.red
                      : root.focused ? Theme.primary : root.hovered ? Theme.text : Theme.outline
        opacity: root.enabled ? 1 : 0.5
    }

    Item {
        id: contentArea
        anchors.fill: parent
        opacity: root.enabled ? 1 : 0.5
    }

    // White patch that cuts the border behind the floating label.
    Rectangle {
        visible: root.floating && labelText.text !== ""
        x: labelText.x - 4
        y: labelText.y
        width: labelText.width + 8
        height: labelText.height
        color: Theme.surface
    }

    Label {
        id: labelText
        text: root.label
        x: 12
        y: root.floating ? -height / 2 : root.restingCenter - height / 2
        width: Math.min(implicitWidth, root.width - 24)
        elide: Label.ElideRight
        font.pixelSize: root.floating ? Theme.smallSize : Theme.bodySize + 1
        color: root.error ? Theme.red : root.focused ? Theme.primary : Theme.mutedText
        opacity: root.enabled ? 1 : 0.5

        Behavior on y {
            NumberAnimation { duration: 120; easing.type: Easing.OutCubic }
        }
        Behavior on font.pixelSize {
            NumberAnimation { duration: 120; easing.type: Easing.OutCubic }
        }
    }
}
