#include "vantor/video/CCommonGLDriver.h"

#include "tests/vantor/video/GLDrawTest.h"
#include "vantor/os/Printer.h"
#include "vantor/task/CTaskQueue.h"
#include "vantor/task/CTaskRunner.h"

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;
using platform::gl::EAGLRenderingAPI;
using tests::GLCallLayer;
using vantor::testing::GLDrawTest;

using GLBufferTest = GLDrawTest;

// Twelve vertices, four triangles: the left half of the screen, two triangles off screen, and a triangle over
// the bottom-right quarter whose last corner (vertex 8, bytes 64 to 71) starts on top of its second.
const GLDrawTest::Vertices kTriangles = {-1, 1, 0, 1, -1, -1, // left half
                                         5,  5, 6, 5, 5,  6,  // off screen
                                         0,  0, 1, 0, 1,  0,  // bottom-right, degenerate for now
                                         5,  5, 6, 5, 5,  6}; // off screen

template <class Driver> void drawTriangles(Driver& driver, GLDrawTest& test, const Ptr<IBuffer>& buffer) {
    test.useFlatColor(255, 255, 255);
    Ptr<CVertexStreams> streams = test.makeStreams(buffer, false);
    driver.drawImpl(streams.get(), GLDrawTest::primitives(EPT_TRIANGLES, 12), nullptr);
}

TEST_P(GLBufferTest, ABufferIsMadeAtItsFirstDrawAndThenSendsOnlyItsDirtyRange) {
    withDriver(device.get(), [&](auto& driver) {
        const Ptr<IBuffer> buffer = makeVertexBuffer(kTriangles);
        const std::unique_ptr<GLCallLayer> calls = layer();
        drawTriangles(driver, *this, buffer);
        EXPECT_EQ(calls->count("glGenBuffers"), 1);
        EXPECT_EQ(calls->count("glBufferData"), 1);
        EXPECT_EQ(calls->count("glBufferSubData"), 0);
        EXPECT_TRUE(buffer->hasStateFlag(IBuffer::EBSF_HAS_STORAGE));
        EXPECT_FALSE(buffer->hasStateFlag(IBuffer::EBSF_UPLOAD | IBuffer::EBSF_RECREATE));
        EXPECT_EQ(pixelAt(10, 32), kWhite);
        EXPECT_EQ(pixelAt(60, 40), kBlack);

        // Vertex 8 moves to the bottom-right corner: 16 bytes from byte 64 change.
        const float corners[4] = {1, -1, 5, 5};
        buffer->subData(64, 16, corners, IBuffer::kTargetClient, 0, 0);
        calls->resetCounts();
        clear();
        drawTriangles(driver, *this, buffer);
        EXPECT_EQ(calls->count("glBufferSubData"), 1);
        EXPECT_EQ(calls->count("glBufferData"), 0);
        EXPECT_EQ(calls->count("glGenBuffers"), 0);
        EXPECT_EQ(pixelAt(60, 40), kWhite) << "the bottom-right triangle now covers this pixel";
    });
}

// A released buffer keeps its client copy; the next draw makes a new object and fills it whole.
TEST_P(GLBufferTest, AReleasedBufferIsMadeAgainAtTheNextDraw) {
    withDriver(device.get(), [&](auto& driver) {
        const Ptr<IBuffer> buffer = makeVertexBuffer(kTriangles);
        drawTriangles(driver, *this, buffer);
        buffer->unbindImpl(0, 0);
        EXPECT_FALSE(buffer->hasStateFlag(IBuffer::EBSF_HAS_STORAGE));
        const std::unique_ptr<GLCallLayer> calls = layer();
        clear();
        drawTriangles(driver, *this, buffer);
        EXPECT_EQ(calls->count("glGenBuffers"), 1);
        EXPECT_EQ(calls->count("glBufferData"), 1);
        EXPECT_EQ(calls->count("glBufferSubData"), 0);
        EXPECT_EQ(pixelAt(10, 32), kWhite);
    });
}

// A device write from a thread without a context is queued with its own copy of the bytes.
TEST_P(GLBufferTest, ADeviceWriteWithoutAContextIsQueuedWithItsBytes) {
    withDriver(device.get(), [&](auto& driver) {
        const Ptr<IBuffer> buffer = makeVertexBuffer(kTriangles);
        drawTriangles(driver, *this, buffer);
        std::thread writer([&] {
            std::vector<float> corner = {1, -1};
            buffer->subData(64, 8, corner.data(), IBuffer::kTargetDevice, 0, 0);
            corner.assign(2, 99.0f); // the caller's bytes change before the render thread writes them
        });
        writer.join();
        task::CTaskRunner runner;
        runner.run(false);
        clear();
        drawTriangles(driver, *this, buffer);
        EXPECT_EQ(pixelAt(60, 40), kWhite);
    });
}

TEST_P(GLBufferTest, BindingWithTheDropFlagLeavesOnlyTheDeviceCopy) {
    withDriver(device.get(), [&](auto& driver) {
        const Ptr<IBuffer> buffer = makeVertexBuffer(kTriangles);
        buffer->bindImpl(1, 0);
        EXPECT_EQ(buffer->getClientData(), nullptr);
        EXPECT_FALSE(buffer->hasStateFlag(IBuffer::EBSF_UPLOAD));
        EXPECT_TRUE(buffer->hasStateFlag(IBuffer::EBSF_HAS_STORAGE));
        drawTriangles(driver, *this, buffer);
        EXPECT_EQ(pixelAt(10, 32), kWhite);
    });
}

// Without device storage a buffer is drawn from its client copy from then on.
TEST_P(GLBufferTest, AFailedAllocationDrawsFromTheClientCopy) {
    withDriver(device.get(), [&](auto& driver) {
        const Ptr<IBuffer> buffer = makeVertexBuffer(kTriangles);
        const std::unique_ptr<GLCallLayer> calls = layer();
        calls->failCall("glBufferData");
        drawTriangles(driver, *this, buffer);
        EXPECT_EQ(buffer->getUsage(), EBU_CLIENT_MEMORY);
        EXPECT_TRUE(buffer->hasStateFlag(IBuffer::EBSF_STORAGE_FAILED));
        EXPECT_FALSE(buffer->hasStateFlag(IBuffer::EBSF_HAS_STORAGE));
        EXPECT_EQ(pixelAt(10, 32), kWhite);
        calls->passCall("glBufferData");
        calls->resetCounts();
        drawTriangles(driver, *this, buffer);
        EXPECT_EQ(calls->count("glGenBuffers"), 0);
        EXPECT_EQ(calls->count("glBufferData"), 0);
    });
}

TEST_P(GLBufferTest, AMappedDeviceCopyIsWrittenThroughOpenGLWhereMappingExists) {
    withDriver(device.get(), [&](auto& driver) {
        const Ptr<IBuffer> buffer = makeVertexBuffer(kTriangles);
        drawTriangles(driver, *this, buffer);
        buffer->bindImpl(1, 0);
        ASSERT_EQ(buffer->getClientData(), nullptr);
        auto* vertices = static_cast<float*>(buffer->mapRange(2, 0, buffer->getSize()));
        if (!driver.hasExtension(detail::EGLE_OES_mapbuffer)) {
            EXPECT_EQ(vertices, nullptr) << "neither a device mapping nor a client copy";
            return;
        }
        ASSERT_NE(vertices, nullptr);
        EXPECT_TRUE(buffer->hasStateFlag(IBuffer::EBSF_DEVICE_MAPPED));
        vertices[16] = 1;
        vertices[17] = -1;
        buffer->unmap();
        EXPECT_FALSE(buffer->hasStateFlag(IBuffer::EBSF_DEVICE_MAPPED));
        clear();
        drawTriangles(driver, *this, buffer);
        EXPECT_EQ(pixelAt(60, 40), kWhite);
    });
}

TEST_P(GLBufferTest, WithoutBufferMappingAMapAnswersTheClientCopy) {
    const std::unique_ptr<GLCallLayer> calls = layer();
    calls->hideExtensions({"GL_OES_mapbuffer"});
    startDevice();
    withDriver(device.get(), [&](auto& driver) {
        const Ptr<IBuffer> indices = driver.createBuffer(EBT_INDEX, EBU_STATIC, 12, new uint8_t[12](), true);
        indices->bindImpl(0, 0);
        ASSERT_TRUE(indices->hasStateFlag(IBuffer::EBSF_HAS_STORAGE));
        void* const mapped = indices->mapRange(2, 0, 12);
        EXPECT_EQ(mapped, indices->getClientData());
        EXPECT_FALSE(indices->hasStateFlag(IBuffer::EBSF_DEVICE_MAPPED));
        indices->unmap();
        EXPECT_EQ(calls->count("glMapBufferOES"), 0);
    });
}

TEST_P(GLBufferTest, AClonedOwnedCopyIsIndependentAndABorrowedOneIsShared) {
    withDriver(device.get(), [&](auto& driver) {
        const Ptr<IBuffer> owner = makeVertexBuffer(kTriangles);
        {
            const Ptr<IBuffer> clone = owner->cloneImpl();
            ASSERT_NE(clone, nullptr);
            EXPECT_NE(clone->getClientData(), owner->getClientData());
            EXPECT_EQ(std::memcmp(clone->getClientData(), owner->getClientData(), owner->getSize()), 0);
            EXPECT_EQ(clone->getUsage(), owner->getUsage());
            EXPECT_FALSE(clone->hasStateFlag(IBuffer::EBSF_HAS_STORAGE));
        }
        EXPECT_EQ(reinterpret_cast<const float*>(owner->getClientData())[2], 0.0f) << "the source is untouched";

        float borrowed[4] = {1, 2, 3, 4};
        const Ptr<IBuffer> lender = driver.createBuffer(EBT_VERTEX, EBU_STATIC, 16, borrowed, false);
        const Ptr<IBuffer> sharer = lender->cloneImpl();
        EXPECT_EQ(sharer->getClientData(), lender->getClientData());
        EXPECT_FALSE(sharer->hasStateFlag(IBuffer::EBSF_OWNS_DATA));
    });
}

TEST_P(GLBufferTest, OnlyVertexAndIndexBuffersGetAnOpenGLObject) {
    withDriver(device.get(), [&](auto& driver) {
        const Ptr<IBuffer> other =
            driver.createBuffer(static_cast<E_BUFFER_TYPE>(2), EBU_STATIC, 16, new uint8_t[16](), true);
        const std::unique_ptr<GLCallLayer> calls = layer();
        other->bindImpl(0, 0);
        EXPECT_EQ(calls->count("glGenBuffers"), 0);
        EXPECT_FALSE(other->hasStateFlag(IBuffer::EBSF_HAS_STORAGE));
    });
}

// A loader thread never touches the render thread's binding cache: releasing a bound buffer there queues the
// deletion, and the render thread forgets the binding when it deletes the name.
TEST_P(GLBufferTest, ABufferReleasedOnALoaderThreadIsDeletedByTheRenderThread) {
    withDriver(device.get(), [&](auto& driver) {
        Ptr<IBuffer> buffer = makeVertexBuffer(kTriangles);
        drawTriangles(driver, *this, buffer);
        const GLuint name =
            static_cast<typename std::remove_reference_t<decltype(driver)>::CBuffer&>(*buffer).getGLName();
        ASSERT_NE(name, 0u);
        ASSERT_EQ(driver.getBoundBuffer(0), name);
        std::unique_ptr<platform::gl::EAGLContext> loaderContext =
            platform::gl::EAGLContext::initWithAPI(GetParam(), gl->context().sharegroup());
        ASSERT_NE(loaderContext, nullptr);
        std::thread loader([&] {
            ASSERT_TRUE(platform::gl::EAGLContext::setCurrentContext(loaderContext.get()));
            buffer = nullptr;
            platform::gl::EAGLContext::setCurrentContext(nullptr);
        });
        loader.join();
        EXPECT_EQ(driver.getBoundBuffer(0), name);
        EXPECT_EQ(functions().isBuffer(name), GL_TRUE);
        task::CTaskRunner runner;
        runner.run(false);
        EXPECT_EQ(driver.getBoundBuffer(0), 0u);
        EXPECT_EQ(functions().isBuffer(name), GL_FALSE);
    });
}

// A buffer that outlives its context (a teardown that ends the context first) names nothing in the context
// current when it goes, as the next test's is: releasing it deletes none of that context's objects, queues nothing
// (a queued deletion would wait for good, unless a later draw ran it) and says why. It goes on the render thread
// after its driver, or on a thread of its own (a test that registered no render thread) while the driver lives.
TEST_P(GLBufferTest, ABufferReleasedAfterItsContextLeavesTheNextContextsObjectsAlone) {
    for (const bool driverFirst : {true, false}) {
        SCOPED_TRACE(driverFirst);
        startDevice();
        Ptr<IBuffer> buffer;
        GLuint name = 0;
        withDriver(device.get(), [&](auto& driver) {
            buffer = makeVertexBuffer(kTriangles);
            drawTriangles(driver, *this, buffer);
            name = static_cast<typename std::remove_reference_t<decltype(driver)>::CBuffer&>(*buffer).getGLName();
        });
        ASSERT_NE(name, 0u);
        if (driverFirst) {
            driver = nullptr;
            device = nullptr;
            // The device that went took the printer's logger with it.
            os::Printer::setLogger(&*sink);
        }
        gl = nullptr;
        gl = tests::GLTestContext::create(GetParam(), contextWidth, contextHeight);
        ASSERT_NE(gl, nullptr);
        // The new share group's buffer of the same name, alive.
        video::detail::SGLFunctions& f = functions();
        std::vector<GLuint> names;
        while (names.size() < 64 && (names.empty() || names.back() < name)) {
            names.push_back(0);
            f.genBuffers(1, &names.back());
        }
        ASSERT_EQ(names.back(), name);
        f.bindBuffer(GL_ARRAY_BUFFER, name);
        f.bindBuffer(GL_ARRAY_BUFFER, 0);
        ASSERT_EQ(f.isBuffer(name), GL_TRUE);

        if (driverFirst) {
            buffer = nullptr;
        } else {
            std::thread([&] { buffer = nullptr; }).join();
        }
        EXPECT_EQ(f.isBuffer(name), GL_TRUE) << "the released buffer deleted the new context's object of its name";
        EXPECT_FALSE(task::getTaskQueue().hasPending());
        EXPECT_TRUE(logged("OpenGL buffer " + std::to_string(name) + " released after its context: nothing to delete"));
        f.deleteBuffers(static_cast<GLsizei>(names.size()), names.data());
    }
}

INSTANTIATE_TEST_SUITE_P(APIs, GLBufferTest,
                         ::testing::Values(EAGLRenderingAPI::OpenGLES2, EAGLRenderingAPI::OpenGLES1),
                         vantor::testing::apiName);

} // namespace
