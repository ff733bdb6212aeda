import QtQuick
import Velmor

// One of the program's icons (see Icons), square, in any colour.
Image {
    id: root

    property string name
    property bool filled: false
    property color color: Theme.text
    property int size: 24

    width: size
    height: size
    sourceSize.width: size
    sourceSize.height: size
    fillMode: Image.PreserveAspectFit
    source: name ? Icons.url(name, filled, color) : ""
}
