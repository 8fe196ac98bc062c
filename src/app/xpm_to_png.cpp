// Build tool: writes the program's icon, kept as an editable XPM file, as the PNG file that icon
// themes install, optionally enlarged to SIZE by a whole factor with each pixel kept square and
// sharp, as drawn.
#include <cstdio>
#include <cstdlib>

#include <QImage>
#include <QString>

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: xpm_to_png INPUT.xpm OUTPUT.png [SIZE]\n");
        return 2;
    }
    QImage image(QString::fromLocal8Bit(argv[1]), "XPM");
    if (image.isNull()) {
        std::fprintf(stderr, "xpm_to_png: cannot read %s\n", argv[1]);
        return 1;
    }
    if (argc == 4) {
        const int size = std::atoi(argv[3]);
        if (size <= 0 || image.width() != image.height() || size % image.width() != 0) {
            std::fprintf(stderr, "xpm_to_png: %s does not enlarge to %s by a whole factor\n",
                         argv[1], argv[3]);
            return 2;
        }
        image = image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "xpm_to_png: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
