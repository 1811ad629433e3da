// The update page fed reply records and what the router tells it during a run, with files loaded,
// runs started and time-outs in between; see PageFuzz.h.
//
// Byte 0: the options file's flags (every update kind offered when bit 0 is set). Own events:
//   16 a firmware file loaded: extension (next byte), kind radio (next byte), bytes (a piece)
//   17 Start, 18 Read firmware version
//   19 progress from the router, 20 the transfer's end state, 21 a display-update report
//   22 the adapter's firmware, 23 a step's time running out (next byte: which)
// Invariants besides the page's own: an image handed to the router is the loaded image in one of the
// forms a run sends and never empty; a display image is the loaded image.
#include "FirmwareImage.h"
#include "InstallationFile.h"
#include "OptionsFile.h"
#include "PageFuzz.h"
#include "UpdateWidget.h"

#include <QFile>
#include <QRadioButton>

namespace {
const char *const Extensions[] = {"bin", "m2_bin", "mc_bin", "bms_bin", "dg_bin", "dp_bin", "ble_bin", "or_bin", "q4q_bin"};
const char *const Radios[] = {"MCURadio", "BMSRadio", "BMS2Radio", "DongleRadio", "BLERadio", "DisplayRadio", "OtherRadio",
                              "Q4QRadio", "ispRadio", "ispDravoRadio", "ispZell47Radio", "velkRadio", "paskRadio"};
const char *const VelkTexts[] = {"Start", "Chunk", "EXIT", "Waiting", "Start Update", "Erasing", "Validating", "Updated",
                                 "The display did not answer in time (to report ready); the update is stopped.", ""};
QString chosenFile;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    pagefuzz::SetUpOutside();
    testsupport::WriteKeyPair(fuzz::ScratchPath(QStringLiteral("torvane.ini")));
    // The file dialog answers with the file the input made.
    Seams::SetFileDialogChooser([](const Seams::FileDialogRequest &) { return chosenFile; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QList<quint32> routed = pagefuzz::RoutedTo(Routing::Update);
    fuzz::Input in(data, size);
    ResetProcessValues();
    const quint8 flags = in.Byte();
    OptionsFile::Flags options{};
    if (flags & 1)
        options.fill(true);
    OptionsFile::Write(options);
    chosenFile.clear();

    static BaseDongle facade;
    UpdateWidget &page = pagefuzz::OnePage<UpdateWidget>();
    page.InitPage();
    page.ResetPage();
    page.SetDongle(&facade);

    QByteArray loadedAtStart;
    const auto checkImage = QObject::connect(&page, &UpdateWidget::PostUpdateByte, [&](QByteArray image) {
        FUZZ_CHECK(!image.isEmpty(), QStringLiteral("an empty image handed to the router"));
        // As loaded; in the adapter's form; with its length word (in-system programming); or with
        // the zero bytes of a transfer the adapter asked to start again.
        const QByteArray loaded = page.LoadedImage();
        const bool known = image == loaded || image == FirmwareImage::AdapterImage(loaded)
            || image == loaded + FirmwareImage::LittleEndian32(quint32(loaded.size()))
            || image == loaded + QByteArray(loaded.size() % 8 == 0 ? 16 : 14, '\0');
        FUZZ_CHECK(known, QStringLiteral("an image of %1 bytes handed over, %2 loaded").arg(image.size()).arg(loaded.size()));
    });
    const auto checkDisplay = QObject::connect(&page, &UpdateWidget::PostUpdateVelkByte, [&](QByteArray, QByteArray image) {
        FUZZ_CHECK(!image.isEmpty() && image == page.LoadedImage(), QStringLiteral("display image of %1 bytes").arg(image.size()));
    });

    pagefuzz::RunDecoder(page, routed, in, [&](const QByteArray &record) { page.GetResoveByte(record); },
                         [&](int op, fuzz::Input &input) {
                             switch (op) {
                             case 0: {
                                 const char *ext = Extensions[input.Below(int(std::size(Extensions)))];
                                 if (auto *radio = page.findChild<QRadioButton *>(QLatin1String(Radios[input.Below(int(std::size(Radios)))]))) {
                                     radio->setChecked(true);
                                     page.TypeFromRadios();
                                 }
                                 chosenFile = fuzz::ScratchPath(QStringLiteral("fw.%1").arg(QLatin1String(ext)));
                                 QFile f(chosenFile);
                                 if (f.open(QIODevice::WriteOnly))
                                     f.write(input.Piece(4096));
                                 f.close();
                                 page.SelectAndLoadFile(QStringLiteral("*"));
                                 break;
                             }
                             case 1: page.StartClicked(false); break;
                             case 2: page.ReadFWVersionClicked(false); break;
                             case 3: page.GetUpdateDataByteToView(input.Bool()); break;
                             case 4: page.GetUpdateFinishState(input.Take(input.Below(10))); break;
                             case 5:
                                 page.GetVelkUpdateToView(QLatin1String(VelkTexts[input.Below(int(std::size(VelkTexts)))]),
                                                          input.Take(input.Below(24)));
                                 break;
                             case 6: page.GetDongleFWByte(input.Take(input.Below(10))); break;
                             default:
                                 switch (input.Below(3)) {
                                 case 0: page.UpdateTimeOut(); break;
                                 case 1: page.CheckTimeOut(); break;
                                 default: page.Check10FTimeout(); break;
                                 }
                             }
                         },
                         8);
    QObject::disconnect(checkImage);
    QObject::disconnect(checkDisplay);
    page.LeavePage();
    return 0;
}
