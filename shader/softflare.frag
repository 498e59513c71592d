#version 120

// Engine sprites (fire, sparks, smoke): the sprite soft against the scene,
// using the main view's near and far planes.
uniform sampler2D texture;
uniform sampler2D Ztexture;
uniform vec2 persp;
uniform float scale;
uniform vec2 rozm;
varying vec3 eye;
float softness()
{
    float scene = texture2D(Ztexture, gl_FragCoord.xy / rozm).r;
    float zs = persp.x * persp.y / (persp.y - scene * (persp.y - persp.x));
    return clamp((zs + eye.z) * scale / persp.y, 0.0, 1.0);
}
void main()
{
    vec4 t = texture2D(texture, gl_TexCoord[0].st) * gl_Color;
    gl_FragColor = vec4(t.rgb, t.a * softness());
}
