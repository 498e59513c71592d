#version 120

// Bird wings from the sprite; raised wings catch a little more light.
uniform sampler2D dtexture;
varying vec2 uv;
varying float lift;
void main()
{
    vec4 t = texture2D(dtexture, uv);
    if (t.a < 0.3)
        discard;
    gl_FragColor = vec4(t.rgb * (0.8 + clamp(lift, 0.0, 1.0) * 0.3), t.a);
}
