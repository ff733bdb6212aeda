import QtQuick
import QtTest
import Velmor

Rectangle {
    id: root
    width: 200
    height: 200
    color: "white"

    Component {
        id: iconComponent

        Icon {
            color: Theme.primary
        }
    }

    TestCase {
        name: "Icon"
        when: windowShown

        function icon(name, size) {
            const made = createTemporaryObject(iconComponent, root, { name: name, size: size })
            waitForRendering(made)
            return made
        }

        // The smallest box around the pixels of `image` that are not white.
        function inkBox(image) {
            let box = { left: image.width, top: image.height, right: -1, bottom: -1 }
            for (let y = 0; y < image.height; ++y) {
                for (let x = 0; x < image.width; ++x) {
                    if (Math.min(image.red(x, y), image.green(x, y), image.blue(x, y)) < 224) {
                        box.left = Math.min(box.left, x)
                        box.right = Math.max(box.right, x)
                        box.top = Math.min(box.top, y)
                        box.bottom = Math.max(box.bottom, y)
                    }
                }
            }
            return box
        }

        // Whether some pixel of `image` has exactly the colour `wanted`.
        function hasPixelOf(image, wanted) {
            for (let y = 0; y < image.height; ++y) {
                for (let x = 0; x < image.width; ++x) {
                    if (Qt.colorEqual(image.pixel(x, y), wanted))
                        return true
                }
            }
            return false
        }

        function test_drawsOneGlyphOfItsSize_data() {
            return [
                { tag: "content_copy, 24", name: "content_copy", size: 24 },
                { tag: "add, 20", name: "add", size: 20 },
                { tag: "settings, 18", name: "settings", size: 18 },
                { tag: "description, 48", name: "description", size: 48 }
            ]
        }

        // One glyph, an em square: not the name spelled out in letters (far
        // wider) nor another font's stand-in (other line height).
        function test_drawsOneGlyphOfItsSize(data) {
            const drawn = icon(data.name, data.size)
            compare(drawn.implicitWidth, data.size)
            compare(drawn.implicitHeight, data.size)
            compare(drawn.width, data.size)
            const image = grabImage(drawn)
            const box = inkBox(image)
            const inkWidth = box.right - box.left + 1
            const inkHeight = box.bottom - box.top + 1
            verify(Math.max(inkWidth, inkHeight) >= data.size / 2,
                   "ink " + inkWidth + " × " + inkHeight)
            // Centred in its square, the glyphs' own margins aside.
            fuzzyCompare((box.left + box.right + 1) / 2, data.size / 2, data.size / 8)
            fuzzyCompare((box.top + box.bottom + 1) / 2, data.size / 2, data.size / 8)
            verify(hasPixelOf(image, Theme.primary), "no pixel in the icon's colour")
        }

        // Each name its own shape: a font without these glyphs would draw the
        // same empty box for all of them.
        function test_namesDrawDifferentShapes() {
            const names = ["add", "close", "check", "content_copy", "people"]
            const images = names.map(name => grabImage(icon(name, 24)))
            for (let i = 0; i < images.length; ++i) {
                for (let j = i + 1; j < images.length; ++j)
                    verify(!images[i].equals(images[j]), names[i] + " looks like " + names[j])
            }
        }

        function test_unknownNameWarnsAndDrawsNothing() {
            ignoreWarning(/Icône inconnue : no_such_icon/)
            const drawn = icon("no_such_icon", 24)
            compare(drawn.text, "")
            // It keeps its room: the row around does not move.
            compare(drawn.width, 24)
            compare(drawn.height, 24)
        }
    }
}
