#version 120

// Cockpit instruments: the rendered instrument picture behind a faint glass
// reflection.
uniform sampler2D color_texture;
uniform sampler2D env_texture2;
uniform float mirror;
uniform float yy;
uniform float refr;
varying vec3 eye;
varying vec3 eyeNormal;

// Sphere-mapped environment lookup from a reflection vector in eye space.
vec2 sphereUv(vec3 r)
{
    float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0));
    return r.xy / m + 0.5;
}

void main()
{
    if (mirror > 0.5 && yy < 0.0)
        discard;
    vec4 t = texture2D(color_texture, gl_TexCoord[0].st);
    vec3 r = reflect(normalize(eye), normalize(eyeNormal));
    vec3 glass = texture2D(env_texture2, sphereUv(r)).rgb * 0.08;
    vec3 colour = mix(t.rgb + glass, (t.rgb + glass) * vec3(0.4, 0.65, 0.7), refr);
    gl_FragColor = vec4(colour, 1.0);
}
