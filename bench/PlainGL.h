#pragma once
// Shared by the drawing benchmarks: the offscreen view, the default
// repetition flags, and the plain GLES2 side's program from two shader
// sources, without the engine.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <vector>

#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCGL.h"
#include "cocos2d/CCScene.h"

namespace bench_plain_gl {

// The GL driver's worker threads share the machine with everything else: by
// default take the median of interleaved repetitions (flags given on the
// command line come later and win). False for an unknown flag.
inline bool InitializeBenchmarks(int argc, char** argv) {
    static std::vector<char*> args;
    static char repetitions[] = "--benchmark_repetitions=9";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    args = {argv[0], repetitions, interleave, aggregates};
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

// An offscreen GL ES 2.0 view of the size with a running empty scene; false
// without a context.
inline bool OpenOffscreenView(int width, int height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    cocos2d::CCEGLView::setBackend(cocos2d::kCCViewBackendOffscreen, width, height);
    cocos2d::CCEGLView* view = cocos2d::CCEGLView::sharedOpenGLView();
    if (!view->isOpenGLReady()) return false;
    view->setDesignResolutionSize(width, height, cocos2d::kResolutionExactFit);
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    director->setOpenGLView(view);
    director->runWithScene(cocos2d::CCScene::create());
    director->mainLoop();
    return true;
}

inline void CloseOffscreenView() {
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    director->end();
    director->mainLoop();
    cocos2d::CCPoolManager::sharedPoolManager()->pop();
    if (cocos2d::CCEGLView::hasSharedOpenGLView()) cocos2d::CCEGLView::sharedOpenGLView()->end();
}

inline GLuint CompileShader(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {0};
        glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
        std::fprintf(stderr, "plain shader: %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The program of the two sources with the attributes bound in order from
// location 0; 0 when a shader does not compile or the program does not link.
inline GLuint LinkProgram(const char* vertexSource, const char* fragmentSource,
                          const std::vector<const char*>& attributes) {
    GLuint vs = CompileShader(GL_VERTEX_SHADER, vertexSource);
    GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragmentSource);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    for (size_t i = 0; i < attributes.size(); ++i) glBindAttribLocation(program, static_cast<GLuint>(i), attributes[i]);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace bench_plain_gl
