#version 120

// Rain streaks, darker at night, fading out near the eye and behind the scene.
uniform sampler2D dtexture;
uniform sampler2D Ztexture;
uniform vec2 persp;
uniform float scale;
uniform vec2 rozm;
uniform float modyf;
uniform float posy;
varying vec2 uv;
varying vec3 eye;

// Soft edges where the sprite meets the scene behind it.
float softness()
{
    float scene = texture2D(Ztexture, gl_FragCoord.xy / rozm).r;
    float zs = persp.x * persp.y / (persp.y - scene * (persp.y - persp.x));
    float zp = persp.x * persp.y / (persp.y - gl_FragCoord.z * (persp.y - persp.x));
    return clamp((zs - zp) * scale / persp.y * 50.0, 0.0, 1.0);
}

void main()
{
    vec4 t = texture2D(dtexture, uv);
    float near = smoothstep(2.0, 30.0, length(eye));
    gl_FragColor = vec4(t.rgb * (0.3 + 0.7 * modyf), t.a * near * softness() * (0.5 + posy * 5.0));
}
