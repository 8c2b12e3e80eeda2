// Reading a large drawing and writing it as PNG stay on the calling thread: no thread is
// asked for, none is left behind, and both succeed when the system gives none.
#include "platform/image_write.h"
#include "platform/sys/files.h"
#include "schematic/core/lines.h"
#include "schematic/core/sch_text.h"
#include "schematic/render/export.h"
#include "schematic/render/view_scale.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <string>

namespace {
std::atomic<int> gAsked{0};
std::atomic<bool> gRefuse{false};
} // namespace

// Every thread this test program asks for, its libraries' included, comes through here: it is
// counted, and refused as under a thread limit while gRefuse is set.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) noexcept
{
    gAsked.fetch_add(1);
    if (gRefuse.load())
        return EAGAIN;
    using TCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto next = reinterpret_cast<TCreate>(::dlsym(RTLD_NEXT, "pthread_create"));
    return next ? next(thread, attr, start, arg) : EAGAIN;
}

namespace {

// "Threads:" of /proc/self/status.
int ThreadCount()
{
    std::ifstream in("/proc/self/status");
    std::string word;
    while (in >> word)
        if (word == "Threads:") {
            int n = 0;
            in >> n;
            return n;
        }
    return -1;
}

// A drawing of more than 20 MB of text on a small page, so that its whole picture stays a
// few MB: lines and boxes, now and then another kind of shape, and some texts.
TSchModel LargeDrawing()
{
    TSchModel m;
    for (int i = 0; i < 580000; ++i) {
        const int kind = i % 1000 == 0 ? 3 + i / 1000 % 4 : 1 + i % 2;
        const int x = i % 571, y = (i / 571) % 557;
        m.ShapeList.push_back({kind, x, y, x + 1 + i % 29, y + 1 + i % 23, (i % 5) << 12, 0});
    }
    m.ShapeList.push_back({12, 10, 300, 200, 340, 0, 0});
    for (int i = 0; i < 300; ++i)
        m.TextList.push_back({"Text " + std::to_string(i), (i * 37) % 5600, (i * 53) % 5400, 0x30, 0});
    return m;
}

TRenderView ExportScale2()
{
    TRenderView v;
    v.Scale = 2;
    return v;
}

} // namespace

TEST(OneThread, LargeReadAndPngExportAskForNoThreadAndWorkWhenNoneIsGiven)
{
    QTemporaryDir tmp;
    const std::string dir = tmp.path().toStdString() + "/";
    const TSchModel drawing = LargeDrawing();
    TLines text;
    WriteSnapshot(drawing, text);
    ASSERT_GT(text.TextView().size(), std::size_t{20} << 20);
    std::string error;
    ASSERT_TRUE(sys::WriteFileAtomic(dir + "large.sch", text.TextView(), error)) << error;
    const QImage whole = ComposeExportBitmap(drawing, ExportScale2());
    ASSERT_FALSE(whole.isNull());

    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "threads refused" : "threads given");
        const std::string bandsPng = dir + (refuse ? "bands-refused.png" : "bands.png");
        const std::string imagePng = dir + (refuse ? "image-refused.png" : "image.png");
        const int threads = ThreadCount();
        gAsked = 0;
        gRefuse = refuse;
        // As the window and sch2png read and export: the file through the one reader, the
        // whole picture in bands to PNG, and a composed image to PNG.
        std::string bytes, readError, bandsWhy, imageWhy;
        const bool read = sys::ReadRegularFile(dir + "large.sch", bytes, readError);
        const bool same = bytes == text.TextView();
        TSchModel model;
        const TLoadReport load = DoLoadTaking(TLines::FromBytes(std::move(bytes)), 0, model);
        TExportBands bands(model, ExportScale2());
        const bool bandsSaved = SaveImageFile(bands, TImageFormat::Png, 24, 100, bandsPng, bandsWhy);
        TImageRows rows(whole);
        const bool imageSaved = SaveImageFile(rows, TImageFormat::Png, 24, 100, imagePng, imageWhy);
        gRefuse = false;
        const int asked = gAsked.load();

        EXPECT_TRUE(read) << readError;
        EXPECT_TRUE(same);
        EXPECT_TRUE(load.Ok && load.Message.empty()) << load.Message;
        EXPECT_TRUE(model == drawing);
        EXPECT_TRUE(bandsSaved) << bandsWhy;
        EXPECT_TRUE(imageSaved) << imageWhy;
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(ThreadCount(), threads);
        for (const std::string& png : {bandsPng, imagePng}) {
            const QImage back(QString::fromStdString(png));
            ASSERT_EQ(back.size(), whole.size()) << png;
            EXPECT_TRUE(back.convertToFormat(QImage::Format_RGB32) == whole) << png;
        }
    }
}

TEST(OneThread, Sch2pngWritesItsPngsWhenNoThreadIsGiven)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/";
    const TSchModel drawing = LargeDrawing();
    TLines text;
    WriteSnapshot(drawing, text);
    std::string error;
    ASSERT_TRUE(sys::WriteFileAtomic((dir + "large.sch").toStdString(), text.TextView(), error)) << error;

    struct Case {
        QStringList args;
        QString out;
    };
    const Case cases[] = {
        {{dir + "large.sch", dir + "view.png"}, dir + "view.png"},
        {{"--whole", dir + "large.sch", dir + "whole.png", "2"}, dir + "whole.png"},
    };
    // The library preloaded refuses every thread.
    void* refuse = ::dlopen(OSTRIN_REFUSE_THREADS, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(refuse, nullptr) << ::dlerror();
    using TCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    const auto create = reinterpret_cast<TCreate>(::dlsym(refuse, "pthread_create"));
    pthread_t t;
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create(&t, nullptr, [](void*) -> void* { return nullptr; }, nullptr), EAGAIN);
    ::dlclose(refuse);

    for (const Case& c : cases) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LD_PRELOAD", OSTRIN_REFUSE_THREADS);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // A sanitizer's runtime wants to be loaded first; the preloaded library comes before it.
        const QString asan = env.value("ASAN_OPTIONS");
        env.insert("ASAN_OPTIONS", (asan.isEmpty() ? QString() : asan + ":") + "verify_asan_link_order=0");
        p.setProcessEnvironment(env);
        p.start(OSTRIN_SCH2PNG, c.args);
        ASSERT_TRUE(p.waitForFinished(120000)) << c.out.toStdString();
        const std::string err = p.readAllStandardError().toStdString();
        EXPECT_EQ(err.find("preload"), std::string::npos) << err;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << err;
        EXPECT_EQ(p.exitCode(), 0) << err;
        EXPECT_FALSE(QImage(c.out).isNull()) << c.out.toStdString();
    }
    // The whole picture is the export's, pixel for pixel.
    TRenderView view = ExportScale2();
    view.ArcRadius = PrimaryScreenWidth();
    const QImage whole = ComposeExportBitmap(drawing, view);
    EXPECT_TRUE(QImage(dir + "whole.png").convertToFormat(QImage::Format_RGB32) == whole);
}
