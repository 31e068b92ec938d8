#pragma once
// The plain GLES2 side of the drawing benchmarks: one program from two
// shader sources, without the engine.
#include <cstdio>
#include <vector>

#include "cocos2d/CCGL.h"

namespace bench_plain_gl {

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
