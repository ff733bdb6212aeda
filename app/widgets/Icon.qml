import QtQuick
import Velmor

// One of the program's icons, by its Material name (e.g. "content_copy", see
// MaterialIcons), `size` units square, in any colour. An unknown name draws
// nothing and warns.
Text {
    property string name
    property int size: 24

    width: size
    height: size
    color: Theme.text
    text: name ? MaterialIcons.glyph(name) : ""
    font.family: MaterialIcons.family
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    // The character means nothing read aloud; the control around says what it does.
    Accessible.ignored: true
}
